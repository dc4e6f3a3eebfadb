#include "app/services/JNWindowWelcome.h"

#include <QKeyEvent>

JNWindowWelcome::JNWindowWelcome(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}

void JNWindowWelcome::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    close();
    return;
  }
  if (event->key() == Qt::Key_W) {
    event->accept();
    // Ctrl stands for the command key here.
    if (event->modifiers() & Qt::ControlModifier) close();
    return;
  }
  QWidget::keyPressEvent(event);
}
