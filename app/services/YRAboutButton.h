#pragma once
// A round link button of the about panel: a circle (mini-icon 18) in slate
// blue, lighter while the pointer is over it, carrying a white glyph chosen
// by its tag (200 to 203: mini-icons 19 to 22; other tags: no glyph). Shown at
// alpha 0.7 while pressed. A click sends its action by name to its target.
#include "app/services/YRAboutButtonLayer.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QPointer>
#include <memory>

class YRAboutButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(qint64 tag READ tag)
 public:
  static QColor normalColor() { return QColor::fromRgb(86, 97, 115); }
  static QColor pointerInsideColor() { return QColor::fromRgb(123, 137, 160); }

  explicit YRAboutButton(qint64 tag, QWidget* parent = nullptr);
  ~YRAboutButton() override;

  qint64 tag() const { return tag_; }
  void setTarget(QObject* target, const QByteArray& action);
  QByteArray action() const { return action_; }

  YRAboutButtonLayer* circleLayer() const { return circleLayer_.get(); }
  YRAboutButtonLayer* socialLayer() const { return socialLayer_.get(); }
  bool showsGlyph() const { return showsGlyph_; }
  // The alpha the button shows now: 0.7 while pressed, else 1.
  double alphaValue() const { return isDown() ? 0.7 : 1.0; }

  void mouseEntered();
  void mouseExited();
  QSize sizeHint() const override { return QSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void initControl();
  void layout();

  qint64 tag_;
  std::unique_ptr<YRAboutButtonLayer> circleLayer_;
  std::unique_ptr<YRAboutButtonLayer> socialLayer_;
  bool showsGlyph_ = false;
  QPointer<QObject> target_;
  QByteArray action_;
};
