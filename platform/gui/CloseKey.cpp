/*
 * Tracks one closing key from press to release and runs the callback only when that key and the
 * modifiers recorded with it are up. The predicate judges presses only; releases are matched
 * against the stored key and modifiers.
 */
#include "platform/gui/CloseKey.h"

namespace tv {
namespace {

// Keypad and group-switch flags are left out: modifierOfKey() maps no key to them, so waiting for
// their release would never end.
constexpr Qt::KeyboardModifiers kHeld = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Qt::KeyboardModifiers modifierOfKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
      return Qt::ShiftModifier;
    case Qt::Key_Control:
      return Qt::ControlModifier;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return Qt::AltModifier;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return Qt::MetaModifier;
    default:
      return Qt::NoModifier;
  }
}

}  // namespace

CloseKey::CloseKey(Predicate closes, std::function<void()> close)
    : closes_(std::move(closes)), close_(std::move(close)) {}

bool CloseKey::escape(const QKeyEvent& event) {
  return event.key() == Qt::Key_Escape && !(event.modifiers() & kHeld);
}

// Ctrl+W closes with any other modifiers held too, as Command-W does.
bool CloseKey::escapeOrCommandW(const QKeyEvent& event) {
  return event.key() == Qt::Key_Escape || (event.key() == Qt::Key_W && (event.modifiers() & Qt::ControlModifier));
}

bool CloseKey::keyEvent(QKeyEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (key_ != 0 && event->key() == key_) {  // its repeats
      event->accept();
      return true;
    }
    if (!closes_ || !closes_(*event)) return false;
    // A repeat without the press before it is a key held elsewhere (or stuck).
    if (!event->isAutoRepeat()) {
      key_ = event->key();
      held_ = event->modifiers() & kHeld;
      keyUp_ = false;
    }
    event->accept();
    return true;
  }
  if (event->type() != QEvent::KeyRelease || key_ == 0) return false;
  if (event->key() == key_) {
    // An auto-repeat release is accepted but does not count as letting go.
    if (!event->isAutoRepeat()) keyUp_ = true;
  } else if (const Qt::KeyboardModifiers modifier = modifierOfKey(event->key()); modifier & held_) {
    held_ &= ~modifier;
  } else {
    return false;
  }
  event->accept();
  // Either order works: with Ctrl+W, W up first sets keyUp_ and waits for Ctrl; Ctrl up first
  // empties held_ and waits for W.
  if (keyUp_ && !held_) {
    // Reset before the callback, so an event arriving during it finds no key pending.
    key_ = 0;
    keyUp_ = false;
    if (close_) close_();
  }
  return true;
}

}  // namespace tv
