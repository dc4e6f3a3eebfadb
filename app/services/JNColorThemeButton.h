#pragma once
// A colour swatch of the preferences window: a rounded rectangle of one palette
// colour, ringed while selected. Its palette index is its identifier.
#include <QAbstractButton>
#include <QColor>

class JNColorThemeButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier)
 public:
  explicit JNColorThemeButton(QWidget* parent = nullptr);

  QString identifier() const { return identifier_; }
  void setIdentifier(const QString& identifier) { identifier_ = identifier; }
  // Takes the palette index from the identifier, its colour and accessible name.
  Q_INVOKABLE void awakeFromNib();

  qint64 themeColorNumber() const { return themeColorNumber_; }
  QColor backgroundColor() const { return backgroundColor_; }
  // 1 when selected.
  int state() const { return isChecked() ? 1 : 0; }
  void setState(int state);

  QSize sizeHint() const override { return {44, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString identifier_;
  qint64 themeColorNumber_ = 0;
  QColor backgroundColor_;
};
