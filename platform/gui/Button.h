#pragma once
// The platform's button: one class for push buttons, check boxes ("switch")
// and radio buttons, as the system's interface files use it. Check boxes and
// radio buttons are drawn by the style as Qt's own would be. A radio button
// turns its siblings of the same group off when it is turned on. Frames are
// y-up (View::frameOf / setFrameOf).
#include <QPushButton>
#include <QRectF>

namespace tv {

class Button : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(QString title READ title WRITE setTitle)
  Q_PROPERTY(int state READ state WRITE setState)
 public:
  enum class Type { MomentaryPushIn, Switch, Radio, Toggle };

  explicit Button(QWidget* parent = nullptr);
  Button(const QString& title, Type type, QWidget* parent = nullptr);

  QRectF frame() const;
  void setFrame(const QRectF& frame);

  QString title() const { return text(); }
  void setTitle(const QString& title) { setText(title); }
  Type buttonType() const { return type_; }
  void setButtonType(Type type);
  // 1 on, 0 off.
  int state() const { return isChecked() ? 1 : 0; }
  void setState(int state) { setChecked(state != 0); }
  bool isBordered() const { return !isFlat(); }
  void setBordered(bool bordered) { setFlat(!bordered); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  Type type_ = Type::MomentaryPushIn;
};

}  // namespace tv
