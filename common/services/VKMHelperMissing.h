#pragma once
// Shown instead of sensor values while there are none: one button that says
// why and leads the user on (download, update, start), or says that the
// helper found no sensors. Whether the helper runs is asked off the main
// thread; the title follows the answer (until the first one, the last answer
// any view had), and asks again on followHelper, so a prompt that stays up
// follows a helper that stops.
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
  // Asks whether the helper runs, unless a question is still out, and sets
  // the title by the answer. A panel calls it on each of its refreshes.
  void followHelper();
  // Whether the source of the readings has answered, with none: the title
  // then says "No Sensors Found" instead of "Contacting Helper" while the
  // helper runs. Its owner sets it on each refresh.
  void setAnsweredWithNone(bool answered);
  bool answeredWithNone() const { return answeredWithNone_; }
  Q_INVOKABLE void actionForButton();
  static QString VKMLoc(const QString& key);
  QSize sizeHint() const override;

  QPushButton* btnHelperNotRunning() const { return btnHelperNotRunning_; }
  // The maker's page for the helper.
  static QUrl downloadPage();

 private:
  QPointer<QPushButton> btnHelperNotRunning_;
  void askHelper();
  void showTitle();

  bool asksHelper_ = false;  // installed and current: the title follows the ping
  bool asking_ = false;      // a ping is out
  int running_ = -1;         // this view's last answer of the ping; -1 before one
  bool answeredWithNone_ = false;
};
