// Global shortcuts of the host: the window shortcuts of the combined window
// and the modules (stored, read into the recorders, registered, fired) and
// the Utilities tab's shortcuts, on the offscreen platform (registering keeps
// the hot keys; nothing is grabbed).
#include "app/core/HostApplication.h"
#include "app/core/VKMComboController.h"
#include "app/core/VKMMainController.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/services/VKMPreferences.h"
#include "app/services/VKMPreferencesShortcutUtilities.h"
#include "app/services/VKMShortcutsRecorder.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/desktop/HotKeys.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/ShortcutRecorder.h"
#include "platform/menu/Menu.h"
#include "tests/host/HostSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <memory>

namespace {

using hosttest::HostTest;
using namespace tv::shortcut;

// The combined window has no module of its own, so this identifier stands in its place: the
// delegate gets it when the combined hot key fires, and the combo controller finds that window
// under it.
const QString kCombined = "com.brantholm.combinedwindow";

// Builds one shortcut in the form that goes both ways: stored as a preference, and compared as a
// whole with what recorders and hot keys give back. A difference in any of the three entries fails
// such a comparison.
QVariantMap shortcutValue(const QString& characters, qint64 keysym, qint64 flags) {
  return {{"characters", characters}, {"keyCode", keysym}, {"modifierFlags", flags}};
}
// This is also what recording Ctrl+Alt+K must yield. The key code is the lower-case letter's, 'k'
// = 107, and not Qt::Key_K = 75, so a recorder has to translate the event's key.
const QVariantMap kCtrlAltK = shortcutValue("k", 'k', kControl | kOption);
const QVariantMap kCtrlAltJ = shortcutValue("j", 'j', kControl | kOption);

tv::UserDefaults suite() { return VKMUserDefaults::appUserDefaults(); }
// A null result means that nothing is registered under the id, and the tests rely on that. They
// look the key up again after each change rather than hold the pointer, because recording can
// replace the hot key.
tv::HotKey* hotKey(const QString& id) { return tv::HotKeyCenter::sharedCenter().hotKeyWithIdentifier(id); }

// Hands the key press straight to the recorder, so no focus or visible window is needed.
// ASSERT_TRUE leaves only this helper: after a refused beginRecording() the calling test runs on
// and fails at its own checks.
void record(tv::ShortcutRecorder* recorder, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  ASSERT_TRUE(recorder->beginRecording());
  recorder->recordKeyEvent(QKeyEvent(QEvent::KeyPress, key, modifiers));
}

// Stands in for the main controller: remembers what it was asked to open.
class Opener : public QObject {
  Q_OBJECT
 public:
  QStringList opened;
  // This class shares nothing but QObject with the real main controller, so the recorder can reach
  // the method only by name through the meta-object. Q_INVOKABLE, the name and the QString
  // parameter must therefore stay as they are.
  Q_INVOKABLE void openWindowForBundleIdentifier(const QString& id) { opened << id; }
};

// The hot key centre is shared by the whole process, so keys left by one test would answer the
// lookups of the next. Clearing on both sides keeps each test independent of the order they run
// in.
class Shortcuts : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    clearHotKeys();
  }
  void TearDown() override {
    clearHotKeys();
    HostTest::TearDown();
  }
  static void clearHotKeys() {
    for (tv::HotKey* k : tv::HotKeyCenter::sharedCenter().allHotKeys()) tv::HotKeyCenter::sharedCenter().unregisterHotKey(k);
    // No event loop runs between tests, so objects waiting in deleteLater() would linger. This
    // deletes them at once; the null receiver means those of every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Table rows are one ahead of the list: the entry at index 0 is row 1. An unknown id gives -1,
  // which the callers pass on unchecked.
  static int rowOf(VKMPreferences* p, const QString& id) {
    const QVariantList list = p->identifiersArray();
    for (int i = 0; i < list.size(); ++i)
      if (list[i].toMap().contains(id)) return i + 1;
    return -1;
  }
  // Preferences, module status and bundles have to be in place before this call, since the start
  // reads them. The caller owns the application, and a local one is destroyed before TearDown()
  // clears the hot keys.
  std::unique_ptr<HostApplication> launch() {
    auto app = std::make_unique<HostApplication>();
    app->start({});
    return app;
  }
};

// The recorder object on its own, with two recorder controls and a delegate.
struct RecorderRig {
  // Only connects the parts. The tests call initShorcutsObject() themselves, so that they can
  // first store preferences or put a value into a control.
  RecorderRig() {
    recorder.setTheGlobalKeyRecorderCombined(&combined);
    recorder.setTheGlobalKeyRecorderForModules(&module);
    recorder.setLabel(&label);
    recorder.setDelegate(&opener);
  }
  tv::ShortcutRecorder combined, module;
  QLabel label;
  Opener opener;
  // Declared last, so destroyed first: the controls, the caption and the delegate it was given
  // still exist while it goes.
  VKMShortcutsRecorder recorder;
};

TEST_F(Shortcuts, SetUpReadsTheCombinedShortcutAndConfiguresTheRecorders) {
  struct Case {
    const char* name;
    QVariant stored;
    bool shown;
  } cases[] = {
      {"missing", QVariant(), false},
      {"not a dictionary", QVariant("k"), false},
      {"empty characters", shortcutValue("", 'k', kControl), false},
      {"valid", kCtrlAltK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp() runs once for the whole loop. Without this, the key registered by the previous case
    // could satisfy the lookup at the end of this one.
    clearHotKeys();
    // An invalid QVariant stands for no entry. The entry is then removed, not just left alone, so
    // a value from an earlier case can't leak in if the cases are reordered.
    if (c.stored.isValid())
      suite().setObject("hotKeyCombined", c.stored);
    else
      suite().removeObject("hotKeyCombined");
    RecorderRig rig;
    // Nothing is set into the combined recorder without a stored shortcut.
    rig.combined.setObjectValue(kCtrlAltJ);
    rig.recorder.initShorcutsObject();
    EXPECT_EQ(rig.combined.objectValue(), c.shown ? QVariant(kCtrlAltK) : QVariant(kCtrlAltJ));
    EXPECT_TRUE(rig.combined.isEnabled());
    for (tv::ShortcutRecorder* r : {&rig.combined, &rig.module}) {
      EXPECT_EQ(r->allowedModifierFlags(), 0x9e0000);
      EXPECT_EQ(r->requiredModifierFlags(), 0);
      EXPECT_FALSE(r->allowsEmptyModifierFlags());
      EXPECT_EQ(r->focusRingType(), 1);
      EXPECT_EQ(r->delegate(), &rig.recorder);
      EXPECT_EQ(r->validator(), rig.recorder.validator());
    }
    // The combined hot key is registered from the recorder's value.
    ASSERT_TRUE(hotKey("hotKeyCombined"));
    // In the first three cases this is Ctrl+Alt+J although the preference is missing or unusable,
    // which shows that registration reads the control and not the stored value.
    EXPECT_EQ(hotKey("hotKeyCombined")->keyCombinationValue(), rig.combined.objectValue());
  }
}

TEST_F(Shortcuts, RecordingAndClearingTheCombinedShortcut) {
  RecorderRig rig;
  rig.recorder.initShorcutsObject();
  // Initialising registers the combined hot key even when the recorder is empty. The key's
  // existence therefore says nothing about a usable shortcut; its combination has to be checked.
  EXPECT_TRUE(hotKey("hotKeyCombined")->keyCombination().isEmpty());

  record(&rig.combined, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(suite().object("hotKeyCombined"), QVariant(kCtrlAltK));
  ASSERT_TRUE(hotKey("hotKeyCombined"));
  EXPECT_EQ(hotKey("hotKeyCombined")->keyCombination(), (tv::KeyCombination{'k', kControl | kOption}));
  hotKey("hotKeyCombined")->fire();
  // The delegate receives the window's identifier, not "hotKeyCombined", the name under which the
  // shortcut is stored and registered.
  EXPECT_EQ(rig.opener.opened, QStringList{kCombined});

  // Clearing removes the key; the hot key left has no combination.
  rig.combined.clearAndEndRecording();
  EXPECT_FALSE(suite().object("hotKeyCombined").isValid());
  EXPECT_TRUE(hotKey("hotKeyCombined")->keyCombination().isEmpty());
  EXPECT_TRUE(tv::HotKeyCenter::sharedCenter().grabCounts().isEmpty());
}

TEST_F(Shortcuts, ModuleShortcutsAtStartOnSelectionAndOnRecording) {
  // The four ids cover one usable value and three ways to have none: b has empty characters, c
  // holds a list where a dictionary belongs, and d has no entry.
  suite().setObject("hotkey.com.x.a", kCtrlAltK);
  suite().setObject("hotkey.com.x.b", shortcutValue("", 'j', kControl));
  suite().setObject("hotkey.com.x.c", QVariantList{kCtrlAltJ});
  RecorderRig rig;
  rig.recorder.initShorcutsObject();
  // At start only a stored shortcut with characters registers.
  for (const char* id : {"com.x.a", "com.x.b", "com.x.c", "com.x.d"})
    rig.recorder.preRegisterActionKeyForBundeIdentifier(id);
  ASSERT_TRUE(hotKey("hotkey.com.x.a"));
  EXPECT_EQ(hotKey("hotkey.com.x.a")->keyCombinationValue(), QVariant(kCtrlAltK));
  EXPECT_FALSE(hotKey("hotkey.com.x.b"));
  EXPECT_FALSE(hotKey("hotkey.com.x.c"));
  EXPECT_FALSE(hotKey("hotkey.com.x.d"));

  // Firing a module's hot key asks the delegate for that module's window.
  hotKey("hotkey.com.x.a")->fire();
  EXPECT_EQ(rig.opener.opened, QStringList{"com.x.a"});

  // Selecting shows the module's shortcut, or an empty recorder, and registers from it.
  rig.recorder.setPreferencesSelectionBundleIdentifier("com.x.a");
  EXPECT_EQ(rig.module.objectValue(), QVariant(kCtrlAltK));
  rig.recorder.setPreferencesSelectionBundleIdentifier("com.x.b");
  EXPECT_FALSE(rig.module.objectValue().isValid());
  ASSERT_TRUE(hotKey("hotkey.com.x.b"));
  // Unlike the registration at start, which skipped b, selecting it registers a hot key with an
  // empty combination.
  EXPECT_TRUE(hotKey("hotkey.com.x.b")->keyCombination().isEmpty());
  EXPECT_EQ(hotKey("hotkey.com.x.a")->keyCombinationValue(), QVariant(kCtrlAltK));

  // Recording stores under the selected module and replaces its hot key.
  rig.module.setEnabled(true);
  record(&rig.module, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(suite().object("hotkey.com.x.b"), QVariant(kCtrlAltJ));
  EXPECT_EQ(hotKey("hotkey.com.x.b")->keyCombinationValue(), QVariant(kCtrlAltJ));
  hotKey("hotkey.com.x.b")->fire();
  // The list is never reset, so the first entry is still the one from firing a's key above.
  EXPECT_EQ(rig.opener.opened, (QStringList{"com.x.a", "com.x.b"}));

  // Clearing removes the key.
  rig.module.clearAndEndRecording();
  EXPECT_FALSE(suite().object("hotkey.com.x.b").isValid());
  EXPECT_TRUE(hotKey("hotkey.com.x.b")->keyCombination().isEmpty());
}

TEST_F(Shortcuts, EnablingGreysTheCaptionAndTheModuleRecorder) {
  RecorderRig rig;
  rig.recorder.initShorcutsObject();
  rig.recorder.setRecorderControlForIdentifierEnable(false);
  EXPECT_FALSE(rig.module.isEnabled());
  EXPECT_EQ(rig.label.palette().color(QPalette::WindowText), QPalette().color(QPalette::Disabled, QPalette::WindowText));
  rig.recorder.setRecorderControlForIdentifierEnable(true);
  EXPECT_TRUE(rig.module.isEnabled());
  EXPECT_EQ(rig.label.palette().color(QPalette::WindowText), QPalette().color(QPalette::Active, QPalette::WindowText));
  // A theme changed afterwards (here the pane's) is followed, greyed or not.
  QWidget pane;
  rig.label.setParent(&pane);
  const QPalette dark = tv::Appearance::darkPalette(QGuiApplication::palette());
  pane.setPalette(dark);
  // No call to the recorder came after the pane's palette changed, so the caption must have
  // inherited the new colour through its parent.
  EXPECT_EQ(rig.label.palette().color(QPalette::WindowText), dark.color(QPalette::Active, QPalette::WindowText));
  rig.recorder.setRecorderControlForIdentifierEnable(false);
  // The grey must come from the pane's dark palette. A colour remembered from the first disabling
  // would fail here.
  EXPECT_EQ(rig.label.palette().color(QPalette::WindowText), dark.color(QPalette::Disabled, QPalette::WindowText));
  // The pane is destroyed before the rig, and a QWidget deletes its children. Still parented, the
  // label, a plain member, would be deleted there and again with the rig.
  rig.label.setParent(nullptr);  // the rig owns it
}

TEST_F(Shortcuts, TheHostWiresTheRecordersAndOpensWindowsByStatus) {
  makeAppBundle();
  addDemo(userPlugIns(), "vkmOwn", {{"CFBundleIdentifier", "com.x.keys.own"}, {"VKMBundleDisplayName", "Own"}});
  addDemo(userPlugIns(), "vkmComb", {{"CFBundleIdentifier", "com.x.keys.comb"}, {"VKMBundleDisplayName", "Comb"}});
  // Status 1 gives a module an item of its own, 0 puts it into the combined window. The rest of
  // the test turns on this difference.
  setModuleStatus({{"com.x.keys.own", qint64(1)}, {"com.x.keys.comb", qint64(0)}});
  suite().setObject("hotkey.com.x.keys.comb", kCtrlAltJ);
  auto app = launch();
  VKMPreferences* p = app->preferences();
  VKMShortcutsRecorder* recorder = app->shortcutsRecorder();
  EXPECT_EQ(recorder->theGlobalKeyRecorderCombined(), p->theGlobalKeyRecorderCombined());
  EXPECT_EQ(recorder->theGlobalKeyRecorderForModules(), p->theGlobalKeyRecorderForModules());
  EXPECT_EQ(recorder->delegate(), app->mainController());
  // A combined module keeps its stored hot key but its recorder is disabled.
  EXPECT_TRUE(hotKey("hotkey.com.x.keys.comb"));
  p->setTabPosition(2);
  p->selectModuleRow(rowOf(p, "com.x.keys.comb"));
  EXPECT_EQ(recorder->preferencesSelectionBundleIdentifier(), "com.x.keys.comb");
  EXPECT_FALSE(p->theGlobalKeyRecorderForModules()->isEnabled());
  EXPECT_EQ(p->theGlobalKeyRecorderForModules()->objectValue(), QVariant(kCtrlAltJ));
  p->selectModuleRow(rowOf(p, "com.x.keys.own"));
  EXPECT_EQ(recorder->preferencesSelectionBundleIdentifier(), "com.x.keys.own");
  EXPECT_TRUE(p->theGlobalKeyRecorderForModules()->isEnabled());
  EXPECT_FALSE(p->theGlobalKeyRecorderForModules()->objectValue().isValid());

  // Firing: a combined module's key opens nothing, the own item's module key
  // opens its window, the combined key the combined window.
  VKMComboController* combo = app->mainController()->comboController();
  hotKey("hotkey.com.x.keys.comb")->fire();
  EXPECT_FALSE(combo->comboForIdentifier("com.x.keys.comb"));
  // The combined window's combo exists from the start, but its window does not until it is opened,
  // so a null window() shows that nothing was opened.
  EXPECT_FALSE(combo->comboForIdentifier(kCombined)->window());
  // The row selected last is still com.x.keys.own, so the recording is stored under that module.
  record(p->theGlobalKeyRecorderForModules(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
  hotKey("hotkey.com.x.keys.own")->fire();
  EXPECT_TRUE(combo->comboForIdentifier("com.x.keys.own")->window());
  record(p->theGlobalKeyRecorderCombined(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  hotKey("hotKeyCombined")->fire();
  EXPECT_TRUE(combo->comboForIdentifier(kCombined)->window());
}

// --- Utilities ---

TEST(UtilityShortcuts, MD5StringGroupsTheDigest) {
  // The 32 hex digits are split 4-4-8-6-6-4 and upper-cased: 900150983cd24fb0... for "abc" becomes
  // 9001-5098-3CD24FB0-.... The result is the key of stored shortcuts, so another grouping would
  // no longer find those already saved.
  EXPECT_EQ(VKMPreferencesShortcutUtilities::MD5String(""), "D41D-8CD9-8F00B204-E98009-98ECF8-427E");
  EXPECT_EQ(VKMPreferencesShortcutUtilities::MD5String("abc"), "9001-5098-3CD24FB0-D6963F-7D28E1-7F72");
  // The UTF-8 bytes of the title.
  EXPECT_EQ(VKMPreferencesShortcutUtilities::MD5String(QString::fromUtf8("é")), "66DD-CD97-CFDEABB2-F6FB8A-999B4B-C76F");
}

class Chooser : public QObject {
  Q_OBJECT
 public:
  QList<QPair<QString, qint64>> chosen;
  // Notes the receiver's name beside the sender's tag, so a test can tell both which target was
  // called and for which item. A sender without a "tag" property would count as 0.
  Q_INVOKABLE void choose(QObject* sender) { chosen.append({objectName(), sender->property("tag").toLongLong()}); }
};

TEST_F(Shortcuts, UtilityItemsRegisterFireAndClear) {
  Chooser a, b;
  a.setObjectName("a");
  b.setObjectName("b");
  // Two items share the title "Console" but differ in target and tag, so the outcome shows which
  // of them was registered. All are declared before the view and so outlive it.
  tv::MenuItem console("Console", &a, "choose:"), terminal("Terminal", &a, "choose:"), again("Console", &b, "choose:");
  console.setTag(3);
  terminal.setTag(4);
  again.setTag(5);
  const QString consoleKey = VKMPreferencesShortcutUtilities::MD5String("Console");
  const QString terminalKey = VKMPreferencesShortcutUtilities::MD5String("Terminal");
  // All utility shortcuts live in one dictionary, keyed by the digest of the title. Terminal's
  // empty dictionary means no shortcut, the same form that clearing a row writes.
  suite().setObject("vkmGlobalShortcutsForUtilities",
                    QVariantMap{{consoleKey, kCtrlAltK}, {terminalKey, QVariantMap()}});

  VKMPreferencesShortcutUtilities view;
  view.setUtilitiesShortcuts({&console, &terminal, &again});
  // Only a stored shortcut registers; two items of one title share its key and the last one wins.
  EXPECT_FALSE(hotKey(terminalKey));
  ASSERT_TRUE(hotKey(consoleKey));
  EXPECT_EQ(hotKey(consoleKey)->target(), &b);
  hotKey(consoleKey)->fire();
  EXPECT_EQ(b.chosen, (QList<QPair<QString, qint64>>{{"b", 5}}));

  // The table: one row per item, the title, the stored shortcut.
  view.show();
  ASSERT_EQ(view.tvShortcuts()->rowCount(), 3);
  VKMPreferenceShortcutsUTvCellView* row1 = view.viewForRow(1);
  ASSERT_TRUE(row1);
  EXPECT_EQ(row1->name()->text(), "Terminal");
  // Rows count from 0 here, unlike those of the module list.
  EXPECT_EQ(row1->idx(), 1);
  EXPECT_FALSE(row1->recorder()->objectValue().isValid());
  EXPECT_EQ(view.viewForRow(0)->recorder()->objectValue(), QVariant(kCtrlAltK));
  EXPECT_EQ(view.viewForRow(0)->identifier(), VKMPreferencesShortcutUtilities::kColumnIdentifier);

  // Recording in a row stores under its title's key and registers the item with its tag.
  record(row1->recorder(), Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(suite().object("vkmGlobalShortcutsForUtilities").toMap().value(terminalKey), QVariant(kCtrlAltJ));
  ASSERT_TRUE(hotKey(terminalKey));
  EXPECT_EQ(hotKey(terminalKey)->tag(), 4);
  hotKey(terminalKey)->fire();
  // The single entry also confirms that the earlier Console firing never reached this target.
  EXPECT_EQ(a.chosen, (QList<QPair<QString, qint64>>{{"a", 4}}));

  // A cleared row stores an empty dictionary and unregisters.
  row1->recorder()->clearAndEndRecording();
  const QVariantMap stored = suite().object("vkmGlobalShortcutsForUtilities").toMap();
  EXPECT_EQ(stored.value(terminalKey), QVariant(QVariantMap()));
  // Clearing one row rewrites the shared dictionary, so the other title's shortcut has to survive
  // it.
  EXPECT_EQ(stored.value(consoleKey), QVariant(kCtrlAltK));
  EXPECT_FALSE(hotKey(terminalKey));
  view.hide();
}

TEST_F(Shortcuts, UtilityShortcutsOfTheHostReachTheModulesAction) {
  makeAppBundle();
  addUtilityModule(userPlugIns(), "vkmU1", {{"CFBundleIdentifier", "com.x.keys.u1"},
                                            {"HostTestUtilities", QVariantList{"Activity", "Console"}}});
  setModuleStatus({{"com.x.keys.u1", qint64(0)}});
  suite().setObject("vkmGlobalShortcutsForUtilities",
                    QVariantMap{{VKMPreferencesShortcutUtilities::MD5String("Console"), kCtrlAltK}});
  // The module reports its choice through a property of the application object, which outlives
  // each test. Resetting it keeps an earlier result from passing as this one.
  qApp->setProperty("hostTestUtilityChosen", QVariant());
  auto app = launch();
  tv::HotKey* console = hotKey(VKMPreferencesShortcutUtilities::MD5String("Console"));
  ASSERT_TRUE(console);
  EXPECT_EQ(console->tag(), 11);
  console->fire();
  // One inner list, of module id and tag, means the action ran exactly once.
  EXPECT_EQ(qApp->property("hostTestUtilityChosen").toList(),
            (QVariantList{QVariantList{"com.x.keys.u1", qint64(11)}}));
  // The Utilities tab lists the menu's items.
  VKMPreferences* p = app->preferences();
  p->window()->show();
  p->setTabPosition(7);
  EXPECT_EQ(p->tabViewForPosition(7), p->shortcutstoappView());
  // Both titles are listed, though only Console has a stored shortcut.
  EXPECT_EQ(p->shortcutstoappView()->tvShortcuts()->rowCount(), 2);
  p->window()->close();
}

}  // namespace

#include "ShortcutsTest.moc"
