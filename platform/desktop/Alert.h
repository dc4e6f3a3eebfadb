#pragma once
// Modal alerts: a message, an informative text and buttons, run to the end on
// the calling (main) thread. Shown as a QMessageBox; a recording presenter
// (tests, headless runs) keeps each alert and answers at once with the first
// button, as pressing Return would, or with the answer a test chose.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace tv {

struct Alert {
  QString messageText;
  QString informativeText;
  QStringList buttons;  // empty: one default "OK" button
  // The answer when the alert is dismissed without a button (Escape, the
  // window's close button); -1: the first button.
  int cancelButton = -1;
  // A warning, or news of the application's own, with its icon.
  enum class Icon { Warning, Application };
  Icon icon = Icon::Warning;
};

class AlertPresenter {
 public:
  // Runs the alert modally; returns the index of the button pressed (0 is the first).
  static int runModal(const Alert& alert);
  // Shows the alert and returns at once; the application goes on meanwhile.
  // A recording presenter keeps it as it keeps a modal one.
  static void show(const Alert& alert);
  // As show, and `answered` learns what became of it, once, on the main
  // thread: the user's answer (a button; Escape or the window system's
  // close give what runModal gives for them), or nullopt where the
  // application closed it unanswered (a quit closes every window). The
  // alert belongs to `owner`: it goes with it, unanswered and untold. A
  // recording presenter answers at once, as for a modal one.
  using Answered = std::function<void(std::optional<int> answer)>;
  static void show(const Alert& alert, QObject* owner, Answered answered);

  // Recording instead of showing (tests); turning it on clears the record.
  static void setRecording(bool recording);
  static bool isRecording();
  static QList<Alert> recorded();
  // The index a recorded alert answers with, as set (-1, no button, too): 0,
  // the first button, unless set; setRecording resets it.
  static void setRecordedAnswer(int index);
  // What happens while a recorded alert is up, before it answers (a user
  // acting meanwhile); setRecording resets it.
  static void setWhileRecordedAlertIsUp(std::function<void(const Alert&)> action);
};

}  // namespace tv
