#include "platform/desktop/Alert.h"

#include "platform/gui/CloseKey.h"
#include "platform/gui/WindowHints.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <mutex>
#include <optional>

namespace tv {
namespace {

struct Record {
  std::mutex mutex;
  bool recording = false;
  int answer = 0;
  std::function<void(const Alert&)> whileUp;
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

namespace {

// Records the alert when recording, and gives the answer set for it,
// whatever it is (-1 too); nothing when not recording.
std::optional<int> recordedAnswer(const Alert& alert) {
  Record& r = record();
  std::unique_lock lock(r.mutex);
  if (!r.recording) return std::nullopt;
  r.alerts.append(alert);
  const int answer = r.answer;
  const std::function<void(const Alert&)> whileUp = r.whileUp;
  lock.unlock();
  if (whileUp) whileUp(alert);
  return answer;
}

// The box of `alert`, its buttons in order.
void build(QMessageBox& box, const Alert& alert, QList<QAbstractButton*>* buttons) {
  // The window manager's title bar names the application, not the executable.
  box.setWindowTitle(QGuiApplication::applicationDisplayName());
  const QIcon icon = QGuiApplication::windowIcon();
  if (alert.icon == Alert::Icon::Application && !icon.isNull())
    box.setIconPixmap(icon.pixmap(64, 64));
  else
    box.setIcon(alert.icon == Alert::Icon::Application ? QMessageBox::Information : QMessageBox::Warning);
  // Plain text: what an alert says carries names and messages from outside
  // (file names, devices, the system's words), never markup to interpret.
  box.setTextFormat(Qt::PlainText);
  box.setText(alert.messageText);
  box.setInformativeText(alert.informativeText);
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    informative->setTextFormat(Qt::PlainText);
  const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
  for (const QString& title : titles) *buttons << box.addButton(title, QMessageBox::AcceptRole);
  box.setDefaultButton(qobject_cast<QPushButton*>(buttons->first()));
  if (alert.cancelButton >= 0 && alert.cancelButton < buttons->size()) box.setEscapeButton(buttons->at(alert.cancelButton));
  new EscapeDismisses(&box);
  // No window of ours holds an alert: it is a dialog of its own.
  WindowHints::setDialogWithoutParent(&box);
}

// The answer a box gave: the button clicked, else (Escape, closed) the
// alert's cancelButton, else the first.
int answerOf(QAbstractButton* clicked, const QList<QAbstractButton*>& buttons, const Alert& alert) {
  const int index = int(buttons.indexOf(clicked));
  if (index >= 0) return index;
  return alert.cancelButton >= 0 && alert.cancelButton < buttons.size() ? alert.cancelButton : 0;
}

// Whether the box was closed by the application (a quit closes every
// window; code closes it): no answer of the user's. The window system's
// close (its title bar's button) comes as a spontaneous event; a button or
// Escape closes it through the dialog's own done(), which eats its close
// event before this filter sees it.
class ClosedByTheApplication : public QObject {
 public:
  explicit ClosedByTheApplication(QMessageBox* box) : QObject(box), box_(box) { box->installEventFilter(this); }
  bool closed() const { return closed_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close || event->spontaneous() || !box_->isVisible()) return false;
    // A box with no button to close it by refuses the close and stays up:
    // once that close is handled, its later answer is the user's.
    closed_ = true;
    QMetaObject::invokeMethod(this, [this] { closed_ = false; }, Qt::QueuedConnection);
    return false;
  }

 private:
  QMessageBox* box_;
  bool closed_ = false;
};

}  // namespace

int AlertPresenter::runModal(const Alert& alert) {
  if (const std::optional<int> answer = recordedAnswer(alert)) return *answer;
  QMessageBox box;
  QList<QAbstractButton*> buttons;
  build(box, alert, &buttons);
  box.exec();
  return answerOf(box.clickedButton(), buttons, alert);
}

void AlertPresenter::show(const Alert& alert) { show(alert, nullptr, {}); }

void AlertPresenter::show(const Alert& alert, QObject* owner, Answered answered) {
  if (const std::optional<int> answer = recordedAnswer(alert)) {
    if (answered) answered(*answer);
    return;
  }
  auto* box = new QMessageBox;
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  QList<QAbstractButton*> buttons;
  build(*box, alert, &buttons);
  if (owner) QObject::connect(owner, &QObject::destroyed, box, [box] { delete box; });
  if (answered) {
    auto* closes = new ClosedByTheApplication(box);
    QObject::connect(box, &QDialog::finished, owner ? owner : box, [box, buttons, alert, closes, answered](int) {
      if (closes->closed()) {
        answered(std::nullopt);
        return;
      }
      answered(answerOf(box->clickedButton(), buttons, alert));
    });
  }
  box->show();
  box->raise();
  box->activateWindow();
}

void AlertPresenter::setRecording(bool recording) {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  r.recording = recording;
  r.answer = 0;
  r.whileUp = {};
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

void AlertPresenter::setWhileRecordedAlertIsUp(std::function<void(const Alert&)> action) {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  r.whileUp = std::move(action);
}

QList<Alert> AlertPresenter::recorded() {
  Record& r = record();
  std::lock_guard lock(r.mutex);
  return r.alerts;
}

}  // namespace tv
