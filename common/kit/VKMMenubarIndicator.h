#pragma once
// One 8 x 6-point activity glyph (an up or down arrow, a dot or a small
// square) whose colour follows the activity. Colour modes: 0 the base colour
// alone; otherwise the base colour dimmed to alpha 0.3 and over it 1 the arrow
// colour, 2 the arrow colour at the activity level's alpha, 3 the base colour
// at that alpha. Alphas are replaced, not multiplied.
#include "platform/gui/BezierPath.h"
#include "platform/gui/View.h"

#include <QColor>
#include <optional>
#include <utility>

class VKMMenubarIndicator : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 arrowDirection READ arrowDirection WRITE setArrowDirection)
  Q_PROPERTY(int indicatorShape READ indicatorShape WRITE setIndicatorShape)
  Q_PROPERTY(int isUsingColoredArrow READ isUsingColoredArrow WRITE setIsUsingColoredArrow)
  Q_PROPERTY(QColor upDownIconColor READ upDownIconColor WRITE setUpDownIconColor)
  Q_PROPERTY(QColor upArrowColor READ upArrowColor WRITE setUpArrowColor)
  Q_PROPERTY(QColor downArrowColor READ downArrowColor WRITE setDownArrowColor)
  Q_PROPERTY(float uploadColorPower READ uploadColorPower WRITE setUploadColorPower)
  Q_PROPERTY(float downloadColorPower READ downloadColorPower WRITE setDownloadColorPower)
 public:
  explicit VKMMenubarIndicator(QWidget* parent = nullptr);
  explicit VKMMenubarIndicator(const QRectF& frame, QWidget* parent = nullptr);

  // 1 up, 0 down, anything else draws nothing; set once, before drawing.
  qint64 arrowDirection() const { return arrowDirection_; }
  void setArrowDirection(qint64 direction) { arrowDirection_ = direction; }
  // 0 arrow, 1 circle, 2 rounded square; other shapes draw nothing.
  int indicatorShape() const { return indicatorShape_; }
  void setIndicatorShape(int shape);
  int isUsingColoredArrow() const { return isUsingColoredArrow_; }
  void setIsUsingColoredArrow(int mode);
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

  tv::BezierPath getUpArrow() const;
  tv::BezierPath getDownArrow() const;
  static tv::BezierPath circleShape();
  static tv::BezierPath squareShape();
  // The fills of a glyph in colour mode `mode`, the first under the second
  // (the second invalid where there is none): what every view drawing the
  // glyph uses, the tray's square too.
  static std::pair<QColor, QColor> glyphFills(int mode, const QColor& base, const QColor& arrowColor, float power);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void drawUpArrow(tv::Painter& painter);
  void drawDownArrow(tv::Painter& painter);

 private:
  void drawGlyph(tv::Painter& painter, const tv::BezierPath& path, const QColor& arrowColor, float power);

  qint64 arrowDirection_ = 0;
  int indicatorShape_ = 0;
  int isUsingColoredArrow_ = 0;
  QColor upDownIconColor_;
  QColor upArrowColor_;
  QColor downArrowColor_;
  float uploadColorPower_ = 0;
  float downloadColorPower_ = 0;
  // Built on first use, kept until the shape changes.
  std::optional<tv::BezierPath> upArrowBezier_;
  std::optional<tv::BezierPath> downArrowBezier_;
};
