/*
 * Offers key presses and releases to a tv::CloseKey first, whose action closes the window holding
 * this view at that moment, and leaves the rest to QWidget.
 */
#include "app/services/MHPreferenceContentView.h"

#include <QKeyEvent>

MHPreferenceContentView::MHPreferenceContentView(QWidget* parent)
    : QWidget(parent), closeKey_(tv::CloseKey::escape, [this] { window()->close(); }) {
  setFocusPolicy(Qt::StrongFocus);
}

void MHPreferenceContentView::keyPressEvent(QKeyEvent* event) {
  // Keys the controls inside leave unhandled arrive here too.
  if (!closeKey_.keyEvent(event)) QWidget::keyPressEvent(event);
}

void MHPreferenceContentView::keyReleaseEvent(QKeyEvent* event) {
  if (!closeKey_.keyEvent(event)) QWidget::keyReleaseEvent(event);
}
