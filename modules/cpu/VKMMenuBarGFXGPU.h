/*
 * Keeps a card type and two colours as properties; the setters schedule a repaint, which reads all
 * three.
 */
#pragma once
// The menu-bar badge of the graphics card in use: a rounded square with "i"
// (integrated) or "d" (discrete).
#include "platform/gui/View.h"

#include <QColor>

class VKMMenuBarGFXGPU : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 gputype READ gputype WRITE setGputype)
  Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor)
  Q_PROPERTY(QColor outerColor READ outerColor WRITE setOuterColor)
 public:
  explicit VKMMenuBarGFXGPU(QWidget* parent = nullptr);
  explicit VKMMenuBarGFXGPU(const QRectF& frame, QWidget* parent = nullptr);

  qint64 gputype() const { return gputype_; }
  void setGputype(qint64 type);
  QColor innerColor() const { return innerColor_; }
  void setInnerColor(const QColor& color);
  QColor outerColor() const { return outerColor_; }
  void setOuterColor(const QColor& color);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;
  void drawGPUType(tv::Painter& painter, const QString& letter);

 private:
  // 0 draws "i"; any other value draws "d".
  qint64 gputype_ = 0;
  // Both colours start invalid, and an invalid colour skips its part of the drawing, so a badge
  // without colours paints nothing.
  QColor innerColor_;
  QColor outerColor_;
};
