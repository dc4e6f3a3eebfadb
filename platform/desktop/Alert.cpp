#include "platform/desktop/Alert.h"

#include "platform/gui/CloseKey.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

namespace tv {
namespace {

struct Record {
  std::mutex mutex;
  bool recording = false;
  int answer = 0;
  QList<Alert> alerts;
};

Record& record() {
  static Record r;
  return r;
}

// Escape dismisses the alert when it is let go (tv::CloseKey), not as the
// message box would, on the press.
class EscapeDismisses : public QObject {
 public:
  explicit EscapeDismisses(QMessageBox* box) : QObject(box), key_(CloseKey::escape, [box] { box->reject(); }) {
    box->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    return key && key_.keyEvent(static_cast<QKeyEvent*>(event));
  }

 private:
  CloseKey key_;
};

}  // namespace

int AlertPresenter::runModal(const Alert& alert) {
  {
    Record& r = record();
    std::lock_guard lock(r.mutex);
    if (r.recording) {
      r.alerts.append(alert);
      return r.answer;
    }
  }
  QMessageBox box;
  // The window manager's title bar names the application, not the executable.
  box.setWindowTitle(QGuiApplication::applicationDisplayName());
  box.setIcon(QMessageBox::Warning);
  box.setText(alert.messageText);
  box.setInformativeText(alert.informativeText);
  const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  QList<QAbstractButton*> buttons;
  for (const QString& title : titles) buttons << box.addButton(title, QMessageBox::AcceptRole);
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
  const bool hasCancel = alert.cancelButton >= 0 && alert.cancelButton < buttons.size();
  if (hasCancel) box.setEscapeButton(buttons.at(alert.cancelButton));
  new EscapeDismisses(&box);
  box.exec();
  const int index = int(buttons.indexOf(box.clickedButton()));
  if (index >= 0) return index;
  return hasCancel ? alert.cancelButton : 0;
}

void AlertPresenter::setRecording(bool recording) {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  r.recording = recording;
  r.answer = 0;
  r.alerts.clear();
}

bool AlertPresenter::isRecording() {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  return r.recording;
}

void AlertPresenter::setRecordedAnswer(int index) {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  r.answer = index;
}

QList<Alert> AlertPresenter::recorded() {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  return r.alerts;
}

}  // namespace tv
