/*
 * Offers a copy menu at the pointer. mousePressEvent turns Qt's top-down y into y-up and passes
 * the press to rightMouseDown or mouseDown; both can lead to openMenuForCopyPaste, and the menu's
 * item then runs copyLabel. The menu is created in awakeFromNib, so before that a click only
 * records the point.
 */
#include "common/kit/VKMTextFieldCopy.h"

#include "platform/gui/View.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

VKMTextFieldCopy::VKMTextFieldCopy(QWidget* parent) : VKMTextField(parent) {}

VKMTextFieldCopy::~VKMTextFieldCopy() = default;

// Not the localising wake-up: the field's own text stays as it is.
void VKMTextFieldCopy::awakeFromNib() {
  menuCopy_ = std::make_unique<tv::Menu>(QStringLiteral("copy"));
  // The action is given by name, so renaming copyLabel means changing this string too.
  menuCopy_->addItem(VKMLoc(QStringLiteral("Copy")), this, "copyLabel", QString());
}

void VKMTextFieldCopy::mouseDown(Qt::KeyboardModifiers modifiers, const QPointF& point) {
  if (modifiers & Qt::ControlModifier) rightMouseDown(point);
}

// Uses the cursor's present position, not the point passed in.
void VKMTextFieldCopy::rightMouseDown(const QPointF&) { openMenuForCopyPaste(mouseLocation()); }

QPointF VKMTextFieldCopy::mouseLocation() const {
  const QPoint local = mapFromGlobal(QCursor::pos());
  return QPointF(local.x(), height() - local.y());
}

void VKMTextFieldCopy::openMenuForCopyPaste(const QPointF& point) {
  // The menu opens a little below and to the right of the pointer.
  lastMenuPoint_ = point + QPointF(5, 5);
  if (!menuCopy_) return;
  const QPoint global = mapToGlobal(QPoint(int(lastMenuPoint_.x()), int(height() - lastMenuPoint_.y())));
  menuCopy_->popUp(global);
}

void VKMTextFieldCopy::copyLabel() {
  // Only a null text is skipped; an empty one still replaces the clipboard's content.
  if (!stringValue().isNull()) writeToPasteBoard(stringValue());
}

bool VKMTextFieldCopy::writeToPasteBoard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(text);
  // Reads the text back, so true means the clipboard really holds it.
  return clipboard->text() == text;
}

void VKMTextFieldCopy::mousePressEvent(QMouseEvent* event) {
  const QPointF at(event->position().x(), height() - event->position().y());
  if (event->button() == Qt::RightButton)
    rightMouseDown(at);
  else
    mouseDown(event->modifiers(), at);
  event->accept();
}

// Accepted so that the event doesn't travel on to the parent widget.
void VKMTextFieldCopy::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
