#pragma once
// A key that closes a window (Escape, Ctrl+W) closes it when it is let go,
// not when it goes down. A window that vanishes under a pressed key leaves
// the key's release without the window it was meant for: a tool that sends
// the pair to a window (xdotool, accessibility tools) then fails half-way and
// leaves the key held in the X server, whose repeats close every window of
// ours the moment it takes the focus. Repeats of a held key close nothing,
// so a window opened while a key is stuck stays open.
//
// A window feeds its key presses and releases to keyEvent() first.
#include <QKeyEvent>
#include <functional>

namespace tv {

class CloseKey {
 public:
  using Predicate = std::function<bool(const QKeyEvent&)>;
  CloseKey(Predicate closes, std::function<void()> close);

  // Escape without modifiers; Escape, or Ctrl+W (the command key's stand-in)
  // with or without other modifiers.
  static bool escape(const QKeyEvent& event);
  static bool escapeOrCommandW(const QKeyEvent& event);

  // True when the event was the closing key's (its press, repeats or
  // release, or the release of a modifier held with it), accepted; the
  // window closes once the key and the modifiers held with it are all up.
  bool keyEvent(QKeyEvent* event);

 private:
  Predicate closes_;
  std::function<void()> close_;
  int key_ = 0;                       // the closing key pressed, 0 when none
  Qt::KeyboardModifiers held_;        // modifiers held with it, not yet let go
  bool keyUp_ = false;
};

}  // namespace tv
