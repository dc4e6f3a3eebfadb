#pragma once
// Shown instead of sensor values while the helper is missing, outdated or not
// running: one button that leads the user on (download, update, start).
// Whether the helper runs is asked off the main thread; the title follows the
// answer (until the first one, the last answer any view had).
// A plain widget until the platform's view class is available to derive from.
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

class VKMHelperMissing : public QWidget {
  Q_OBJECT
 public:
  explicit VKMHelperMissing(QWidget* parent = nullptr);  // init
  void awakeFromNib();
  void initTheView();
  void addButton();
  void updateTextAndAction();
  Q_INVOKABLE void actionForButton();
  static QString VKMLoc(const QString& key);
  QSize sizeHint() const override;

  QPushButton* btnHelperNotRunning() const { return btnHelperNotRunning_; }
  // The maker's page for the helper.
  static QUrl downloadPage();

 private:
  QPointer<QPushButton> btnHelperNotRunning_;
  bool asksHelper_ = false;  // installed and current: the title follows the ping
};
