#include "app/services/JNNewQuickTourCtrl.h"

#include "platform/core/Perform.h"

#include <QEvent>

JNNewQuickTourCtrl::JNNewQuickTourCtrl() : window_(std::make_unique<QWidget>()) {
  window_->setWindowTitle(QStringLiteral("Welcome to Tally Vane"));
  window_->resize(640, 420);
  window_->installEventFilter(this);
}

JNNewQuickTourCtrl::~JNNewQuickTourCtrl() {
  if (window_) window_->removeEventFilter(this);
}

void JNNewQuickTourCtrl::actionReleaseNotes(QObject* sender) {
  tv::perform(delegate_, "actionReleaseNotes:", {QVariant::fromValue(sender)});
}

bool JNNewQuickTourCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get() && event->type() == QEvent::Close) {
    // The delegate may drop the tour: tell it once the close has run.
    QPointer<QObject> delegate = delegate_;
    QMetaObject::invokeMethod(
        this, [delegate] { tv::perform(delegate, "clearWelcomeScreen"); }, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}
