/*
 * The container keeps its own copy of every setting, so the getters answer without asking a glyph
 * and work before any glyph exists. Waking runs initVariables, which obtains both glyphs through
 * the virtual newIndicator, and from then on the setters reach them through guarded pointers.
 */
#pragma once
// Two activity glyphs stacked in the menu bar, the up glyph above the down
// glyph, with the container's settings forwarded to them. The activity levels
// skip unchanged values, so a refresh with the same activity redraws nothing.
#include "common/kit/VKMMenubarIndicator.h"

#include <QPointer>

class VKMMenubarIndicatorsView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(int indicatorShape READ indicatorShape WRITE setIndicatorShape)
  Q_PROPERTY(QColor upDownIconColor READ upDownIconColor WRITE setUpDownIconColor)
  Q_PROPERTY(QColor upArrowColor READ upArrowColor WRITE setUpArrowColor)
  Q_PROPERTY(QColor downArrowColor READ downArrowColor WRITE setDownArrowColor)
  Q_PROPERTY(float uploadColorPower READ uploadColorPower WRITE setUploadColorPower)
  Q_PROPERTY(float downloadColorPower READ downloadColorPower WRITE setDownloadColorPower)
  Q_PROPERTY(int isUsingColoredUPArrow READ isUsingColoredUPArrow WRITE setIsUsingColoredUPArrow)
  Q_PROPERTY(int isUsingColoredDOWNArrow READ isUsingColoredDOWNArrow WRITE setIsUsingColoredDOWNArrow)
 public:
  explicit VKMMenubarIndicatorsView(QWidget* parent = nullptr);
  explicit VKMMenubarIndicatorsView(const QRectF& frame, QWidget* parent = nullptr);

  // The glyphs are made here and not in the constructor, where a virtual call would not reach a
  // subclass's newIndicator.
  Q_INVOKABLE void awakeFromNib() { initVariables(); }
  // Calling it again replaces both glyphs, so plain pointers taken earlier from upArrow() or
  // downArrow() no longer point to live objects.
  void initVariables();

  // Null until initVariables has run.
  VKMMenubarIndicator* upArrow() const { return upArrow_; }
  VKMMenubarIndicator* downArrow() const { return downArrow_; }

  int indicatorShape() const { return indicatorShape_; }
  void setIndicatorShape(int shape);
  QColor upDownIconColor() const { return upDownIconColor_; }
  void setUpDownIconColor(const QColor& color);
  QColor upArrowColor() const { return upArrowColor_; }
  void setUpArrowColor(const QColor& color);
  QColor downArrowColor() const { return downArrowColor_; }
  void setDownArrowColor(const QColor& color);
  float uploadColorPower() const { return uploadColorPower_; }
  void setUploadColorPower(float power);
  float downloadColorPower() const { return downloadColorPower_; }
  void setDownloadColorPower(float power);
  int isUsingColoredUPArrow() const { return isUsingColoredUPArrow_; }
  void setIsUsingColoredUPArrow(int mode);
  int isUsingColoredDOWNArrow() const { return isUsingColoredDOWNArrow_; }
  void setIsUsingColoredDOWNArrow(int mode);

 protected:
  // The glyphs the set-up makes; a module may make its own kind.
  virtual VKMMenubarIndicator* newIndicator(const QRectF& frame) { return new VKMMenubarIndicator(frame); }

 private:
  // QPointer turns null when its glyph is destroyed, which is what the setters test before
  // forwarding.
  QPointer<VKMMenubarIndicator> upArrow_;
  QPointer<VKMMenubarIndicator> downArrow_;
  int indicatorShape_ = 0;
  QColor upDownIconColor_;
  QColor upArrowColor_;
  QColor downArrowColor_;
  // Used as an alpha in modes 2 and 3, so the useful range is 0 to 1. It starts at 0 like the
  // glyph's own level, so skipping a first value of 0 loses nothing.
  float uploadColorPower_ = 0;
  float downloadColorPower_ = 0;
  int isUsingColoredUPArrow_ = 0;
  int isUsingColoredDOWNArrow_ = 0;
};
