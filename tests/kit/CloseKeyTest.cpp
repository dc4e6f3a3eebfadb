// Keys that close a window do so when let go, so a tool that sends the press
// and the release to the window finds it there for both; the repeats of a key
// held elsewhere (or stuck) close nothing.
#include "platform/gui/CloseKey.h"

#include <gtest/gtest.h>

namespace {

struct Key {
  QEvent::Type type;
  int key;
  // The modifiers the event itself carries. In the rows below, the release of a modifier key still
  // lists that modifier, so the last release of Ctrl+W arrives with ControlModifier set. Waiting
  // for an event without modifiers would never close the window there.
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  bool repeat = false;
};
constexpr QEvent::Type Down = QEvent::KeyPress, Up = QEvent::KeyRelease;

// Each row replays a list of events into a CloseKey of its own, so no pressed key carries over to
// the next row. In the held Escape row, events 1 and 2 are a repeated release and press, and the
// window must stay until the real release at index 3.
TEST(CloseKey, ClosesWhenTheKeyAndItsModifiersAreUp) {
  const struct {
    const char* what;
    tv::CloseKey::Predicate closes;
    std::vector<Key> keys;
    int closedAfter;  // the index of the event after which the window closed; -1: never
  } cases[] = {
      {"Escape", tv::CloseKey::escape, {{Down, Qt::Key_Escape}, {Up, Qt::Key_Escape}}, 1},
      {"held, repeating, then let go",
       tv::CloseKey::escape,
       {{Down, Qt::Key_Escape}, {Up, Qt::Key_Escape, {}, true}, {Down, Qt::Key_Escape, {}, true}, {Up, Qt::Key_Escape}},
       3},
      {"repeats of a key held elsewhere",
       tv::CloseKey::escape,
       {{Up, Qt::Key_Escape, {}, true}, {Down, Qt::Key_Escape, {}, true}, {Up, Qt::Key_Escape, {}, true}},
       -1},
      {"a release whose press went elsewhere", tv::CloseKey::escape, {{Up, Qt::Key_Escape}}, -1},
      {"Ctrl+Escape is no Escape", tv::CloseKey::escape,
       {{Down, Qt::Key_Escape, Qt::ControlModifier}, {Up, Qt::Key_Escape, Qt::ControlModifier}}, -1},
      {"Ctrl+W, W let go first",
       tv::CloseKey::escapeOrCommandW,
       {{Down, Qt::Key_Control}, {Down, Qt::Key_W, Qt::ControlModifier}, {Up, Qt::Key_W, Qt::ControlModifier},
        {Up, Qt::Key_Control, Qt::ControlModifier}},
       3},
      {"Ctrl+W, Ctrl let go first",
       tv::CloseKey::escapeOrCommandW,
       {{Down, Qt::Key_Control}, {Down, Qt::Key_W, Qt::ControlModifier}, {Up, Qt::Key_Control, Qt::ControlModifier},
        {Up, Qt::Key_W}},
       3},
      {"Ctrl+Shift+W, Shift let go last",
       tv::CloseKey::escapeOrCommandW,
       {{Down, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier},
        {Up, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier},
        {Up, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier},
        {Up, Qt::Key_Shift, Qt::ShiftModifier}},
       3},
      {"Ctrl+Alt+W",
       tv::CloseKey::escapeOrCommandW,
       {{Down, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier},
        {Up, Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier},
        {Up, Qt::Key_W, Qt::ControlModifier},
        {Up, Qt::Key_Control, Qt::ControlModifier}},
       3},
      {"W alone", tv::CloseKey::escapeOrCommandW, {{Down, Qt::Key_W}, {Up, Qt::Key_W}}, -1},
      {"Alt+W", tv::CloseKey::escapeOrCommandW,
       {{Down, Qt::Key_W, Qt::AltModifier}, {Up, Qt::Key_W, Qt::AltModifier}, {Up, Qt::Key_Alt, Qt::AltModifier}}, -1},
  };
  for (const auto& c : cases) {
    // Starts at -1, the value a row expects when the callback never runs.
    int closedAfter = -1, index = 0, closes = 0;
    // The callback reads index by reference while the event is being delivered, so it records
    // which event closed the window. A callback run after the loop would record the number of
    // events instead, one past the last index.
    tv::CloseKey key(c.closes, [&] {
      closedAfter = index;
      ++closes;
    });
    for (; index < int(c.keys.size()); ++index) {
      const Key& k = c.keys[size_t(index)];
      // The event lives on the stack for this one pass, so the key handler may use it during the
      // call but not keep the pointer.
      QKeyEvent event(k.type, k.key, k.modifiers, QString(), k.repeat);
      key.keyEvent(&event);
    }
    EXPECT_EQ(closedAfter, c.closedAfter) << c.what;
    // closedAfter holds the last call. A handler that fired at the release of W and again at the
    // release of Ctrl would still show the right index, and this count catches it.
    EXPECT_LE(closes, 1) << c.what;
  }
}

}  // namespace
