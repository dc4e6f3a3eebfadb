// The shortcut recorder control and the hot-key centre on the offscreen
// platform: values, recording rules, flag conversion, nothing grabbed.
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"
#include "tests/hotkeys/HotKeysSupport.h"
#include "tests/support/TestSupport.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace tv::shortcut;

// Checks the path of a shortcut from key event to stored value to hot key, without a real keyboard
// or a grab. Hand-made key events go straight into the recorder, whose delegate can veto the start
// or the key and counts the endings. The validator tests compare values with a menu's shortcuts,
// and the centre tests cover flag conversion and the count kept per combination. The hot-key
// centre is shared by the process, so the test that registers hot keys also takes them out again.
const qint64 kAllowed = 0x9e0000;

using hktest::shortcutValue;
using hktest::Target;

// The answers are plain fields, so a test can change them in the middle of a recording. The
// methods are invokable because the recorder is given no more than a QObject and has to find them
// by name.
class RecorderDelegate : public QObject {
  Q_OBJECT
 public:
  bool mayBegin = true;
  bool mayRecord = true;
  // Goes up for a recorded key, for a cancel and for the clear button alike, but not for a refused
  // start or a refused key.
  int ended = 0;
  Q_INVOKABLE bool shortcutRecorderShouldBeginRecording(QObject*) { return mayBegin; }
  Q_INVOKABLE bool shortcutRecorderCanRecordShortcut(QObject*, const QVariant&) { return mayRecord; }
  Q_INVOKABLE void shortcutRecorderDidEndRecording(QObject*) { ++ended; }
};

TEST(ShortcutValue, CountsOnlyADictionaryWithCharacters) {
  struct Case {
    const char* name;
    QVariant value;
    bool shortcut;
  } cases[] = {
      {"missing", QVariant(), false},
      {"not a dictionary", QVariant(QStringLiteral("k")), false},
      {"an array", QVariantList{shortcutValue("k", 'k', kControl)}, false},
      {"no characters", QVariantMap{{"keyCode", qint64('k')}}, false},
      {"empty characters", shortcutValue("", 'k', kControl), false},
      {"characters not a string", QVariantMap{{"characters", qint64(7)}, {"keyCode", qint64('k')}}, false},
      {"valid", shortcutValue("k", 'k', kControl | kOption), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three readers of a value must agree on what a shortcut is: the test, the filter that
    // yields an invalid variant, and the conversion that yields an empty combination.
    EXPECT_EQ(isShortcut(c.value), c.shortcut);
    EXPECT_EQ(shortcutOrNil(c.value).isValid(), c.shortcut);
    EXPECT_EQ(tv::KeyCombination::fromValue(c.value).isEmpty(), !c.shortcut);
  }
  EXPECT_EQ(displayText(shortcutValue("k", 'k', kControl | kOption)), "Ctrl+Alt+K");
  // The order of the modifiers in the text is fixed, since flags joined by OR carry none; kCommand
  // reads as Super.
  EXPECT_EQ(displayText(shortcutValue("F5", 0xffc2, kCommand | kShift)), "Shift+Super+F5");
}

TEST(ShortcutRecorder, RecordsAKeyWithAllowedModifiersOnly) {
  tv::ShortcutRecorder recorder;
  RecorderDelegate delegate;
  recorder.setDelegate(&delegate);
  recorder.setAllowedModifierFlags(kAllowed, 0, false);

  ASSERT_TRUE(recorder.beginRecording());
  // A lone modifier waits; a key without modifiers is refused and recording goes on.
  EXPECT_FALSE(recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier)));
  // True means that the event was consumed, not that a shortcut was recorded: the refused key
  // still counts as handled, unlike the lone modifier above.
  EXPECT_TRUE(recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k")));
  EXPECT_TRUE(recorder.isRecording());
  EXPECT_FALSE(recorder.objectValue().isValid());
  EXPECT_EQ(delegate.ended, 0);

  EXPECT_TRUE(recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier)));
  EXPECT_FALSE(recorder.isRecording());
  // The stored code is the keysym of the unshifted key, 'k' or 0x6b, and not Qt::Key_K, which is
  // 0x4b.
  EXPECT_EQ(recorder.objectValue().toMap(), shortcutValue("k", 'k', kControl | kOption));
  EXPECT_EQ(delegate.ended, 1);

  // Shift keeps the key's own keysym.
  ASSERT_TRUE(recorder.beginRecording());
  recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::MetaModifier));
  EXPECT_EQ(recorder.objectValue().toMap(), shortcutValue("F5", 0xffc2, kShift | kCommand));
}

TEST(ShortcutRecorder, DelegateRequiredFlagsCancelAndClear) {
  tv::ShortcutRecorder recorder;
  RecorderDelegate delegate;
  recorder.setDelegate(&delegate);
  // The second argument holds the flags a shortcut must contain, so Alt+K is refused below
  // although Alt alone passed as a modifier in other tests' combinations.
  recorder.setAllowedModifierFlags(kAllowed, kControl, false);
  // A value set beforehand lets the cancel step tell a kept value from an emptied one.
  recorder.setObjectValue(shortcutValue("j", 'j', kControl));

  delegate.mayBegin = false;
  EXPECT_FALSE(recorder.beginRecording());
  delegate.mayBegin = true;

  ASSERT_TRUE(recorder.beginRecording());
  // Control is required.
  recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::AltModifier));
  EXPECT_TRUE(recorder.isRecording());
  // From here the key meets the flag rules and the delegate alone refuses it; recording goes on as
  // after a wrong modifier.
  delegate.mayRecord = false;
  recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier));
  EXPECT_TRUE(recorder.isRecording());
  // Escape cancels: the value stays, the delegate hears the end.
  recorder.recordKeyEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(recorder.objectValue().toMap().value("characters"), "j");
  EXPECT_EQ(delegate.ended, 1);

  // The clear button: nil, and the delegate hears the end.
  recorder.resize(recorder.sizeHint());
  // The click lands 10 pixels inside the right edge at mid-height, which is why the recorder needs
  // its size first.
  QTest::mouseClick(&recorder, Qt::LeftButton, {}, QPoint(recorder.width() - 10, recorder.height() / 2));
  EXPECT_FALSE(recorder.objectValue().isValid());
  EXPECT_EQ(delegate.ended, 2);

  // A value that is no shortcut empties the recorder.
  recorder.setObjectValue(shortcutValue("", 'k', kControl));
  EXPECT_FALSE(recorder.objectValue().isValid());
}

TEST(ShortcutRecorder, DisabledRecorderDoesNotRecord) {
  tv::ShortcutRecorder recorder;
  recorder.setEnabled(false);
  EXPECT_FALSE(recorder.beginRecording());
  recorder.setEnabled(true);
  ASSERT_TRUE(recorder.beginRecording());
  // Disabling during a recording has to end it, not just block the next start.
  recorder.setEnabled(false);
  EXPECT_FALSE(recorder.isRecording());
}

class ValidatorDelegate : public QObject {
  Q_OBJECT
 public:
  bool check = true;
  Q_INVOKABLE bool shortcutValidatorShouldCheckMenu(QObject*) { return check; }
};

TEST(ShortcutValidator, RefusesAMenuShortcutWhenAskedToCheckMenus) {
  ValidatorDelegate delegate;
  tv::ShortcutValidator validator(&delegate);
  validator.setMenuShortcuts({shortcutValue("q", 'q', kControl)});
  QString reason;
  EXPECT_FALSE(validator.isShortcutValid(shortcutValue("q", 'q', kControl), &reason));
  EXPECT_FALSE(reason.isEmpty());
  // The match is on the whole combination: Option added to the menu's Ctrl+Q makes it a different,
  // valid shortcut. The reason pointer may be left out.
  EXPECT_TRUE(validator.isShortcutValid(shortcutValue("q", 'q', kControl | kOption)));
  // The same validator is used again, so the delegate's answer has to be asked for at each check
  // and not kept from the first.
  delegate.check = false;
  EXPECT_TRUE(validator.isShortcutValid(shortcutValue("q", 'q', kControl)));
}

TEST(HotKeyCenter, ConvertsFlagsToX11Modifiers) {
  struct Case {
    qint64 flags;
    quint16 mask;
  } cases[] = {
      {0, 0},
      {kShift, 0x01},
      {kControl, 0x04},
      {kOption, 0x08},
      {kCommand, 0x40},
      {kFunction, 0},  // Linux never sees the function key
      {kShift | kControl | kOption | kCommand, 0x4d},
      {kControl | kOption | 0x100, 0x0c},  // device-dependent bits are ignored
  };
  // Each flag maps to its own X11 mask bit and the bits add up: 0x01 + 0x04 + 0x08 + 0x40 = 0x4d
  // for all four.
  for (const Case& c : cases) EXPECT_EQ(tv::HotKeyCenter::x11Modifiers(c.flags), c.mask) << std::hex << c.flags;
}


TEST(HotKeyCenter, OffscreenKeepsHotKeysAndGrabsNothing) {
  auto& center = tv::HotKeyCenter::sharedCenter();
  EXPECT_FALSE(center.isGrabbing());
  Target target;
  auto* a = new tv::HotKey("test.a", shortcutValue("k", 'k', kControl | kOption), &target, "act:");
  auto* b = new tv::HotKey("test.b", shortcutValue("k", 'k', kControl | kOption), &target, "act:");
  b->setTag(4);
  center.registerHotKey(a);
  center.registerHotKey(b);
  const tv::KeyCombination k{'k', kControl | kOption};
  // The count belongs to the combination and not to the identifier, so two hot keys on Ctrl+Alt+K
  // give one entry with the value 2.
  EXPECT_EQ(center.grabCounts().value(k), 2);
  EXPECT_EQ(center.hotKeyWithIdentifier("test.b"), b);

  // The same identifier again: the last one wins, the count stays.
  auto* b2 = new tv::HotKey("test.b", shortcutValue("k", 'k', kControl | kOption), &target, "act:");
  center.registerHotKey(b2);
  EXPECT_EQ(center.hotKeyWithIdentifier("test.b"), b2);
  // Replacing test.b gives up the old hot key's share before the new one adds its own; otherwise
  // this would be 3 and the entry would outlive its last user.
  EXPECT_EQ(center.grabCounts().value(k), 2);

  center.unregisterHotKey(a);
  EXPECT_EQ(center.grabCounts().value(k), 1);
  // An empty combination is kept but counts for nothing.
  auto* empty = new tv::HotKey("test.empty", QVariant(), &target, "act:");
  center.registerHotKey(empty);
  EXPECT_EQ(center.hotKeyWithIdentifier("test.empty"), empty);
  EXPECT_EQ(center.grabCounts().size(), 1);
  // These removals empty the shared centre before the local target goes out of scope, so no
  // registered hot key is left pointing at it.
  center.unregisterHotKey(b2);
  center.unregisterHotKey(empty);
  EXPECT_TRUE(center.grabCounts().isEmpty());
  EXPECT_EQ(center.hotKeyWithIdentifier("test.b"), nullptr);

  // Firing calls the action with the hot key, whose tag the action reads.
  tv::HotKey direct("x", shortcutValue("k", 'k', kControl), &target, "act:");
  direct.setTag(7);
  // This hot key was never registered: firing needs just its target and action, not the centre.
  direct.fire();
  EXPECT_EQ(target.tags, QList<qint64>{7});
}

}  // namespace

#include "ShortcutRecorderTest.moc"
