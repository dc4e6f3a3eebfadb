/*
 * A titled top-level window with a close button that offers key presses and releases to closeKey_
 * first, which can close it.
 */
#include "app/services/JNWindowWelcome.h"

#include <QKeyEvent>

JNWindowWelcome::JNWindowWelcome(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      closeKey_(tv::CloseKey::escapeOrCommandW, [this] { close(); }) {}

void JNWindowWelcome::keyPressEvent(QKeyEvent* event) {
  if (closeKey_.keyEvent(event)) return;
  // A W that closeKey_ leaves stops here and never reaches QWidget.
  if (event->key() == Qt::Key_W) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void JNWindowWelcome::keyReleaseEvent(QKeyEvent* event) {
  if (!closeKey_.keyEvent(event)) QWidget::keyReleaseEvent(event);
}
