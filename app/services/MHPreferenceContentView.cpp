#include "app/services/MHPreferenceContentView.h"

#include <QKeyEvent>

MHPreferenceContentView::MHPreferenceContentView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
}

void MHPreferenceContentView::keyPressEvent(QKeyEvent* event) {
  // Keys the controls inside leave unhandled arrive here too.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    window()->close();
    return;
  }
  QWidget::keyPressEvent(event);
}
