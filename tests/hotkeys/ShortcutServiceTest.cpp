// Global hot keys through the desktop's shortcut service (KDE's KGlobalAccel),
// faked on the private bus: where no X11 grab serves (offscreen here, as on
// Wayland), the centre registers each combination with it, fires on its
// signal, hears a key another application holds, gives the keys back, and
// falls back when the service goes.
#include "platform/desktop/HotKeys.h"
#include "platform/gui/ShortcutRecorder.h"
#include "tests/hotkeys/HotKeysSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSet>
#include <QTimer>

namespace {

using namespace tv::shortcut;

using hktest::shortcutValue;
using hktest::Target;

class FakeComponent : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.kglobalaccel.Component")
 signals:
  void globalShortcutPressed(const QString& componentUnique, const QString& actionUnique, qlonglong timestamp);
};

// The service as far as a client sees it: actions registered per component,
// their keys, keys that another application holds.
class FakeGlobalAccel : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.KGlobalAccel")
 public:
  QStringList calls;                // "method action", in order
  QHash<QString, QList<int>> keys;  // action -> keys set now
  QSet<int> heldElsewhere;

 public slots:
  void doRegister(const QStringList& actionId) {
    calls << "doRegister " + actionId.value(1);
    registered_.insert(actionId.value(0) + "/" + actionId.value(1));
  }
  QList<int> setShortcut(const QStringList& actionId, const QList<int>& wanted, uint flags) {
    calls << QStringLiteral("setShortcut %1 %2").arg(actionId.value(1)).arg(flags);
    if (!registered_.contains(actionId.value(0) + "/" + actionId.value(1))) return {};
    QList<int> given;
    for (int k : wanted)
      if (!heldElsewhere.contains(k)) given << k;
    keys.insert(actionId.value(1), given);
    return given;
  }
  bool unregister(const QString& component, const QString& action) {
    calls << "unregister " + action;
    keys.remove(action);
    return registered_.remove(component + "/" + action);
  }
  void setInactive(const QStringList& actionId) { calls << "setInactive " + actionId.value(1); }
  QDBusObjectPath getComponent(const QString& component) { return QDBusObjectPath("/component/" + component); }

 private:
  QSet<QString> registered_;
};

class ServiceOnBus {
 public:
  ServiceOnBus() : bus_(QDBusConnection::connectToBus(tvtest::privateBusAddress(), "tvtest-fake-kglobalaccel")) {
    qDBusRegisterMetaType<QList<int>>();
    ok = bus_.registerObject("/kglobalaccel", &service, QDBusConnection::ExportAllSlots) &&
         bus_.registerObject("/component/tallyvane", &component, QDBusConnection::ExportAllSignals) &&
         bus_.registerService(tv::HotKeyCenter::ServiceName);
  }
  ~ServiceOnBus() { leave(); }
  void leave() {
    if (left_) return;
    left_ = true;
    bus_.unregisterService(tv::HotKeyCenter::ServiceName);
    QDBusConnection::disconnectFromBus("tvtest-fake-kglobalaccel");
  }
  FakeGlobalAccel service;
  FakeComponent component;
  bool ok = false;

 private:
  QDBusConnection bus_;
  bool left_ = false;
};


class ShortcutService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (tvtest::privateBusAddress().isEmpty()) GTEST_SKIP() << "no private bus";
    if (center().isGrabbing()) GTEST_SKIP() << "X11 grabs serve here";
  }
  void TearDown() override {
    for (tv::HotKey* hotKey : center().allHotKeys()) center().unregisterHotKey(hotKey);
  }
  static tv::HotKeyCenter& center() { return tv::HotKeyCenter::sharedCenter(); }
  tv::HotKey* add(const QString& id, const QVariantMap& value) {
    auto* hotKey = new tv::HotKey(id, value, &target, "act:");
    center().registerHotKey(hotKey);
    return hotKey;
  }
  Target target;
};

TEST_F(ShortcutService, CarriesTheHotKeysWhileItRuns) {
  tvtest::LogCapture log;
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.ok);
  FakeGlobalAccel& fake = onBus.service;
  ASSERT_TRUE(tvtest::waitFor([] { return center().usesService(); }));
  EXPECT_EQ(center().reach(), tv::HotKeyCenter::Reach::Everywhere);
  EXPECT_TRUE(center().reachNote().isEmpty());

  // One action per combination, however many hot keys share it; the keys
  // set as ours, present now.
  const int ctrlAltK = QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_K).toCombined();
  add("test.open", shortcutValue("k", 'k', kControl | kOption));
  add("test.also", shortcutValue("k", 'k', kControl | kOption));
  add("test.f5", shortcutValue("F5", 0xffc2, kCommand | kShift));
  ASSERT_TRUE(tvtest::waitFor([&] { return fake.keys.size() == 2; }));
  EXPECT_EQ(fake.keys.value("Ctrl+Alt+K"), QList<int>{ctrlAltK});
  EXPECT_EQ(fake.keys.value("Meta+Shift+F5"),
            QList<int>{QKeyCombination(Qt::ShiftModifier | Qt::MetaModifier, Qt::Key_F5).toCombined()});
  EXPECT_EQ(fake.calls.count("doRegister Ctrl+Alt+K"), 1);
  EXPECT_TRUE(fake.calls.contains("setShortcut Ctrl+Alt+K 6"));

  // A press fires every hot key on its combination; another component's does nothing.
  emit onBus.component.globalShortcutPressed("tallyvane", "Ctrl+Alt+K", 1);
  emit onBus.component.globalShortcutPressed("kwin", "Meta+Shift+F5", 2);
  emit onBus.component.globalShortcutPressed("tallyvane", "Meta+Shift+F5", 3);
  ASSERT_TRUE(tvtest::waitFor([&] { return target.fired.size() == 3; }));
  tvtest::settle();
  target.fired.sort();
  EXPECT_EQ(target.fired, (QStringList{"test.also", "test.f5", "test.open"}));

  // A press sent by a program that is not the service reaches nothing.
  target.fired.clear();
  {
    QDBusConnection other = QDBusConnection::connectToBus(tvtest::privateBusAddress(), "tvtest-not-kglobalaccel");
    QDBusMessage press = QDBusMessage::createSignal("/component/tallyvane", "org.kde.kglobalaccel.Component",
                                                    "globalShortcutPressed");
    press << QStringLiteral("tallyvane") << QStringLiteral("Ctrl+Alt+K") << qlonglong(5);
    ASSERT_TRUE(other.send(press));
    // Through the daemon before the service's own press below.
    ASSERT_EQ(other.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "GetId"))
                  .type(),
              QDBusMessage::ReplyMessage);
  }
  QDBusConnection::disconnectFromBus("tvtest-not-kglobalaccel");
  emit onBus.component.globalShortcutPressed("tallyvane", "Meta+Shift+F5", 6);
  ASSERT_TRUE(tvtest::waitFor([&] { return target.fired.contains("test.f5"); }));
  tvtest::settle();
  EXPECT_EQ(target.fired, QStringList{"test.f5"});

  // A key another application holds is said once.
  fake.heldElsewhere.insert(QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined());
  add("test.held", shortcutValue("j", 'j', kControl));
  ASSERT_TRUE(tvtest::waitFor([&] { return log.contains("Another application holds the shortcut Ctrl+J"); }));

  // The last hot key of a combination gives it back.
  center().unregisterHotKey(center().hotKeyWithIdentifier("test.open"));
  tvtest::settle();
  EXPECT_FALSE(fake.calls.contains("unregister Ctrl+Alt+K"));
  center().unregisterHotKey(center().hotKeyWithIdentifier("test.also"));
  ASSERT_TRUE(tvtest::waitFor([&] { return fake.calls.contains("unregister Ctrl+Alt+K"); }));
  EXPECT_FALSE(fake.keys.contains("Ctrl+Alt+K"));

  // Gone: the hot keys are kept and reach nothing here; a press of a
  // service that comes again reaches them once it took them in.
  onBus.leave();
  ASSERT_TRUE(tvtest::waitFor([] { return !center().usesService(); }));
  EXPECT_EQ(center().reach(), tv::HotKeyCenter::Reach::Nowhere);
  EXPECT_FALSE(center().reachNote().isEmpty());
  EXPECT_NE(center().hotKeyWithIdentifier("test.f5"), nullptr);

  ServiceOnBus again;
  ASSERT_TRUE(again.ok);
  ASSERT_TRUE(tvtest::waitFor([&] { return again.service.keys.contains("Meta+Shift+F5"); }));
  target.fired.clear();
  emit again.component.globalShortcutPressed("tallyvane", "Meta+Shift+F5", 4);
  ASSERT_TRUE(tvtest::waitFor([&] { return target.fired == QStringList{"test.f5"}; }));
}

// A quit gives the service its keys back while the event loop still runs,
// before it ends.
TEST_F(ShortcutService, AQuitGivesTheKeysBackBeforeTheLoopEnds) {
  ServiceOnBus onBus;
  ASSERT_TRUE(onBus.ok);
  ASSERT_TRUE(tvtest::waitFor([] { return center().usesService(); }));
  add("test.quit", shortcutValue("k", 'k', kControl | kOption));
  ASSERT_TRUE(tvtest::waitFor([&] { return onBus.service.keys.contains("Ctrl+Alt+K"); }));
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(onBus.service.calls.contains("setInactive Ctrl+Alt+K")) << onBus.service.calls.join(", ").toStdString();
}

// Keys Qt has a code for go to the service as Qt's key and modifiers; the
// recorder's keysyms map back to the keys they came from.
TEST(ShortcutKeys, KeysymsMapToQtKeys) {
  struct Case {
    quint32 keysym;
    int key;
  } cases[] = {{'a', Qt::Key_A},         {'z', Qt::Key_Z},       {'5', Qt::Key_5},
               {',', Qt::Key_Comma},     {0xffbe, Qt::Key_F1},   {0xffc9, Qt::Key_F12},
               {0xff0d, Qt::Key_Return}, {0xff51, Qt::Key_Left}, {0x20ac, 0} /* the euro sign: no key of Qt's */};
  for (const Case& c : cases) EXPECT_EQ(qtKeyForKeysym(c.keysym), c.key) << std::hex << c.keysym;
  EXPECT_EQ(modifiersForFlags(kShift | kControl | kOption | kCommand),
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

}  // namespace

#include "ShortcutServiceTest.moc"
