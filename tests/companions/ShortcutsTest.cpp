// The Shortcuts command: the intents' answer and its hand-off to the running
// application, or to one it starts through the login-item launcher.
#include "app/core/AppDelegate.h"
#include "app/core/HostApplication.h"
#include "app/core/VKMHostKeys.h"
#include "extensions/intents/YRConnectBTIntent.h"
#include "extensions/intents/YRDisconnectBTIntent.h"
#include "extensions/shortcuts/IntentHandler.h"
#include "extensions/shortcuts/VKMShortcutsCommand.h"
#include "extensions/shortcuts/YRGenericMacOSIntentHandler.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/NotificationCenter.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/companions/CompanionsSupport.h"
#include "tests/host/HostSupport.h"
#include "tests/support/ApplicationRun.h"
#include "tests/support/FakeBlueZ.h"

#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

using companions::PrivateRuntime;

// Runs the command as a process and answers its status; the event loop runs
// meanwhile, so an application in this process can take the hand-off.
int runCommand(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
               QByteArray* errors = nullptr) {
  QProcess command;
  command.setProcessEnvironment(env);
  command.start(program, arguments);
  // A result of -1 stands for a command that did not start, did not end in time or crashed, so
  // none of these can pass for an exit status, which is 0 or more.
  if (!command.waitForStarted(tvtest::kPatienceMs)) return -1;
  // Watching the state, instead of blocking in waitForFinished, lets this thread go on handling
  // events. With a blocking wait an application living in this process could not answer, and the
  // command would wait for it in vain.
  if (!tvtest::waitFor([&] { return command.state() == QProcess::NotRunning; })) {
    command.kill();
    command.waitForFinished(tvtest::kPatienceMs);
    return -1;
  }
  // Replaces the caller's bytes rather than adding to them, so one array can serve several runs.
  // The early returns above leave it untouched.
  if (errors) *errors = command.readAllStandardError();
  // After a crash exitCode() means nothing, so the exit status is asked first.
  return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
}

// Follows the road of a real request: the intent is made from its class name, the principal
// handler picks the handler for it, and the typed method answers through a completion.
TEST(ShortcutsIntents, EachIntentIsAnsweredWithItsActivityInAResponseOfCodeTwo) {
  struct Case {
    const char* what;
    bool connect;
    QString name;  // null: the intent names no device
    tv::UserActivity activity;
    const char* responseClass;
  };
  const Case cases[] = {
      {"connect with a name", true, "My Headphones", {"YRConnectBTIntent", {{"connect", "My Headphones"}}},
       "YRConnectBTIntentResponse"},
      {"disconnect without one", false, QString(), {"YRDisconnectBTIntent", {{"disconnect", ""}}},
       "YRDisconnectBTIntentResponse"},
      {"connect without one", true, QString(), {"YRConnectBTIntent", {{"connect", ""}}}, "YRConnectBTIntentResponse"},
      {"a name that matches no device goes on as given", false, "  no such DEVICE ",
       {"YRDisconnectBTIntent", {{"disconnect", "  no such DEVICE "}}}, "YRDisconnectBTIntentResponse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The intent made by name, as the command makes it.
    std::unique_ptr<QObject> intent(
        tv::ClassRegistry::create(c.connect ? QStringLiteral("YRConnectBTIntent") : QStringLiteral("YRDisconnectBTIntent")));
    ASSERT_TRUE(qobject_cast<tv::Intent*>(intent.get()));
    // For a null name the property is never set, so the handler sees an intent just as it was
    // created, which is what a command without a name produces.
    if (!c.name.isNull()) intent->setProperty("deviceName", c.name);
    IntentHandler principal;
    // The unique_ptr owns the handler; `generic` below is only a typed view of it and must not
    // outlive it.
    std::unique_ptr<QObject> handler(principal.handlerForIntent(qobject_cast<tv::Intent*>(intent.get())));
    auto* generic = qobject_cast<YRGenericMacOSIntentHandler*>(handler.get());
    ASSERT_TRUE(generic);
    int calls = 0;
    std::unique_ptr<tv::IntentResponse> response;
    // The response is moved out to the test, so it can still be examined after the completion has
    // returned. The counter tells a second call from a single one.
    const auto completion = [&](std::unique_ptr<tv::IntentResponse> r) {
      ++calls;
      response = std::move(r);
    };
    if (c.connect)
      generic->handleYRConnectBT(qobject_cast<YRConnectBTIntent*>(intent.get()), completion);
    else
      generic->handleYRDisconnectBT(qobject_cast<YRDisconnectBTIntent*>(intent.get()), completion);
    // No event loop runs between the call and this check, so the completion has to be called
    // before the handler method returns, and exactly once.
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(response);
    EXPECT_STREQ(response->metaObject()->className(), c.responseClass);
    EXPECT_EQ(response->code(), 2);
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(response->userActivity().has_value());
    EXPECT_EQ(response->userActivity()->activityType, c.activity.activityType);
    EXPECT_EQ(response->userActivity()->userInfo, c.activity.userInfo);
    // The activity's user info is a string even where the name was missing.
    EXPECT_EQ(response->userActivity()->userInfo.first().typeId(), QMetaType::QString);
  }
}

// An intent type without a response class to match. Q_OBJECT gives it a class name of its own;
// without the macro its meta-object would report the base class, and the lookup by name would be
// tested with the wrong name.
class UnansweredIntent : public tv::Intent {
  Q_OBJECT
};

// Calls the static builder directly, without a handler object. The activity type comes from the
// intent's class, so it is set even when no dictionary is given.
TEST(ShortcutsIntents, TheResponseIsFoundByNameAndTheDictionaryIsOptional) {
  YRConnectBTIntent intent;
  auto plain = YRGenericMacOSIntentHandler::responseWithFeedbackInAppForIntent(&intent, std::nullopt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->userActivity()->activityType, "YRConnectBTIntent");
  EXPECT_TRUE(plain->userActivity()->userInfo.isEmpty());
  // No class named "<intent>Response": no response.
  UnansweredIntent orphan;
  // A dictionary is passed here so that the absent response class is the one reason left for
  // getting nothing back.
  EXPECT_FALSE(YRGenericMacOSIntentHandler::responseWithFeedbackInAppForIntent(&orphan, QVariantMap{{"connect", "x"}}));
}

// Calls run() in this process with string streams in place of the standard ones, so status and
// text can be checked without starting a command.
TEST(ShortcutsCommand, AWrongCommandLineIsAUsageError) {
  struct Case {
    QStringList arguments;
    int status;
    const char* says;
  };
  // Command words are case sensitive, so \"Connect\" is refused. A name of several words has to
  // arrive as one argument: \"My\" and \"Headphones\" apart are an error, not a name to be joined.
  // Asking for help is no error and gives 0.
  const Case cases[] = {
      {{}, 2, "usage: VKMSortcuts connect [NAME]"},
      {{"pair", "Foo"}, 2, "usage:"},
      {{"connect", "My", "Headphones"}, 2, "as one argument"},
      {{"Connect", "Foo"}, 2, "usage:"},
      {{"--help"}, 0, "usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    vkmshortcuts::Options options;
    options.startHost = [](QString*) {
      ADD_FAILURE() << "nothing is started for a wrong command line";
      return false;
    };
    EXPECT_EQ(vkmshortcuts::run(c.arguments, options, outStream, errStream), c.status);
    outStream.flush();
    errStream.flush();
    // The two streams are joined, so the test fixes what is said but not which stream carries it.
    EXPECT_TRUE((out + err).contains(c.says)) << (out + err).toStdString();
  }
}

// The paths are not created here: the launcher's place is worked out by going from PlugIns to its
// sibling Library/LoginItems under the same Contents, and a trailing slash makes no difference.
TEST(ShortcutsCommand, TheLauncherIsFoundFromTheExtensionsBundle) {
  EXPECT_EQ(vkmshortcuts::launcherForExtension("/opt/x/Tally Vane.app/Contents/PlugIns/VKMSortcuts.appex"),
            "/opt/x/Tally Vane.app/Contents/Library/LoginItems/tallyvaneHelper.app");
  EXPECT_EQ(vkmshortcuts::launcherForExtension("/opt/x/Tally Vane.app/Contents/PlugIns/VKMSortcuts.appex/"),
            "/opt/x/Tally Vane.app/Contents/Library/LoginItems/tallyvaneHelper.app");
  // A copy outside an application's PlugIns folder has no launcher.
  EXPECT_EQ(vkmshortcuts::launcherForExtension("/home/u/VKMSortcuts.appex"), "");
  // A parent folder called PlugIns is not enough, as no application's Contents lies above this
  // one.
  EXPECT_EQ(vkmshortcuts::launcherForExtension("/opt/PlugIns/VKMSortcuts.appex"), "");
}

// The running application's delegate gets each activity as it was sent, and a
// hand-off is no reopen (which would open the preferences here, with no
// module active).
class ShortcutsHandOff : public hosttest::HostTest {};

// The application lives in this process while each command is a real process, so the message
// crosses the actual socket. What arrives is recorded twice: as parsed activities and as the
// notifications the application posts for them.
TEST_F(ShortcutsHandOff, TheRunningApplicationsDelegateGetsTheActivityUnchanged) {
  // Has to come before listen(), since the socket's place follows from XDG_RUNTIME_DIR.
  PrivateRuntime runtime;
  makeAppBundle();
  HostApplication app;
  app.start({});
  tv::SingleInstance instance(QStringLiteral("tallyvane"));
  ASSERT_TRUE(instance.listen());
  QList<tv::UserActivity> arrived;
  // The test does the wiring between instance and application itself, which lets it note the
  // activity first and then pass on the same raw message. A message that does not parse is left
  // out of `arrived` but still reaches the application.
  QObject::connect(&instance, &tv::SingleInstance::messageReceived, &app, [&](const QStringList& message) {
    tv::UserActivity activity;
    if (tv::activity::parse(message, &activity)) arrived << activity;
    app.handleInstanceMessage(message);
  });
  QObject anchor;
  QStringList posts;
  // The preferences notification is observed only to show that it stays away: a reopen would add
  // an entry to `posts` and break the exact comparison at the end.
  for (const QString& name : {vkmhost::kConnectBTNotification, vkmhost::kDisconnectBTNotification,
                              vkmhost::kPreferenceWindowDidOpen})
    tv::NotificationCenter::defaultCenter().addObserver(&anchor, name, [&posts](const tv::Notification& n) {
      // A string object is written in quotes and a missing object as nil, so the comparison can
      // tell an empty name from none at all.
      posts << n.name + "=" + (n.object.isValid() ? "\"" + n.object.toString() + "\"" : QStringLiteral("nil"));
    });

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The command must look in the same folder in which the instance above listens.
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  QByteArray errors;
  // Status 0 says that the application took the message, not that a device was connected; the
  // third name matches nothing and still gives 0. Each command has ended before the next begins,
  // which fixes the order of the entries compared below.
  EXPECT_EQ(runCommand(TV_SHORTCUTS_EXECUTABLE, {"connect", "foo"}, env, &errors), 0) << errors.constData();
  EXPECT_EQ(runCommand(TV_SHORTCUTS_EXECUTABLE, {"disconnect"}, env, &errors), 0) << errors.constData();
  EXPECT_EQ(runCommand(TV_SHORTCUTS_EXECUTABLE, {"connect", "Nothing Paired By This Name"}, env, &errors), 0)
      << errors.constData();
  const QList<tv::UserActivity> expected{{"YRConnectBTIntent", {{"connect", "foo"}}},
                                         {"YRDisconnectBTIntent", {{"disconnect", ""}}},
                                         {"YRConnectBTIntent", {{"connect", "Nothing Paired By This Name"}}}};
  EXPECT_EQ(arrived, expected);
  EXPECT_EQ(posts, (QStringList{vkmhost::kConnectBTNotification + "=\"foo\"",
                                vkmhost::kDisconnectBTNotification + "=\"\"",
                                vkmhost::kConnectBTNotification + "=\"Nothing Paired By This Name\""}));
}

// The whole road: the application as a process with its Bluetooth module on
// a mock BlueZ; the command names the device in other letter case.
TEST(ShortcutsEndToEnd, TheApplicationsBluetoothModuleConnectsTheNamedDevice) {
  tvtest::FakeBlueZ bluez;
  if (!bluez.ok()) GTEST_SKIP() << "python3-dbusmock is not available";
  const QString address = "11:22:33:44:55:66";
  ASSERT_TRUE(bluez.addAdapter());
  ASSERT_TRUE(bluez.addDevice(address, "Foo"));
  ASSERT_TRUE(bluez.pair(address, 0x540));
  // The template's Connect announces the change but does not keep it.
  ASSERT_TRUE(bluez.addDeviceMethod(
      address, "Connect", "self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True, variant_level=1)})"));
  // Asks the mock itself over D-Bus, so the result does not depend on what the application
  // believes. An error reply counts as not connected, because its arguments are never looked at.
  const auto connected = [&] {
    QDBusMessage get = QDBusMessage::createMethodCall("org.bluez", tvtest::FakeBlueZ::devicePath(address),
                                                      "org.freedesktop.DBus.Properties", "Get");
    get.setArguments({"org.bluez.Device1", "Connected"});
    const QDBusMessage reply = QDBusConnection::systemBus().call(get, QDBus::Block, tvtest::kPatienceMs);
    return reply.type() == QDBusMessage::ReplyMessage &&
           reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
  };
  // Without this starting point the wait at the end could succeed although the command had done
  // nothing.
  ASSERT_FALSE(connected());

  const tvtest::ApplicationRun run;
  // The application and the command share this environment, so both work out the same socket path.
  const QProcessEnvironment& env = run.environment();
  QProcess app;
  app.setProcessEnvironment(env);
  app.start(tvtest::ApplicationRun::executable(), {});
  ASSERT_TRUE(app.waitForStarted(tvtest::kPatienceMs));
  // A started process does not listen yet. Run too early, the command would find no application
  // and try to start one itself.
  ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(run.socketPath()); }));
  QByteArray errors;
  EXPECT_EQ(runCommand(TV_SHORTCUTS_EXECUTABLE, {"connect", "foo"}, env, &errors), 0) << errors.constData();
  // The command's status covers the hand-off alone, so the connection has to be awaited
  // separately.
  EXPECT_TRUE(tvtest::waitFor(connected));
  app.terminate();
  app.waitForFinished(tvtest::kPatienceMs);
}

// Without a running application the command starts one through the launcher
// beside it in the application bundle and waits for its socket.
TEST(ShortcutsWithoutApplication, TheLauncherStartsOneThatGetsTheActivityOrTheCommandSaysWhy) {
  struct Case {
    const char* what;
    bool launcher;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a launcher that starts the application", true, 0, ""},
      {"no launcher in the bundle", false, 1, "Tally Vane is not running and could not be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that no socket left by the case before can answer the
    // command.
    PrivateRuntime runtime;
    QTemporaryDir dir;
    const QString app = dir.path() + "/Tally Vane.app";
    // Rebuilds the layout of an installed application, because the command finds the launcher from
    // the place of its own bundle: from Contents/PlugIns across to Contents/Library/LoginItems.
    const QString appex = app + "/Contents/PlugIns/VKMSortcuts.appex";
    QDir().mkpath(appex + "/Contents/MacOS");
    ASSERT_TRUE(QFile::copy(TV_SHORTCUTS_EXECUTABLE, appex + "/Contents/MacOS/VKMSortcuts"));
    // The built command lies in a MacOS folder too, so its Info.plist is one level up from there.
    ASSERT_TRUE(QFile::copy(QFileInfo(TV_SHORTCUTS_EXECUTABLE).path() + "/../Info.plist", appex + "/Contents/Info.plist"));
    // The stand-in launcher is the stand-in application itself.
    if (c.launcher)
      companions::makeBundle(app + "/Contents/Library/LoginItems/tallyvaneHelper.app", "com.brantholm.tallyvanehelper",
                             "tallyvaneHelper", TV_STANDIN_HOST);
    const QString record = dir.path() + "/record";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launcher and the application it stands for are reached only through the command, so what
    // they need, such as the record's path, is handed down in this environment.
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TV_STANDIN_RECORD", record);
    // The copy runs away from the build folder, so the loader is told where the shared libraries
    // are. This replaces an inherited value.
    env.insert("LD_LIBRARY_PATH", TV_FRAMEWORKS_DIR);
    QByteArray errors;
    EXPECT_EQ(runCommand(appex + "/Contents/MacOS/VKMSortcuts", {"connect", "Foo"}, env, &errors), c.status)
        << errors.constData();
    EXPECT_TRUE(errors.contains(c.says)) << errors.constData();
    if (!c.launcher) {
      EXPECT_FALSE(QFileInfo::exists(record));
      continue;
    }
    // The stand-in records the message once it has answered.
    ASSERT_TRUE(tvtest::waitFor([&] { return QFileInfo::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The record holds the message as one serialized QStringList, the form in which an instance
    // receives it, so the application's own parser can read it back.
    QDataStream in(&file);
    QStringList message;
    in >> message;
    tv::UserActivity activity;
    ASSERT_TRUE(tv::activity::parse(message, &activity));
    EXPECT_EQ(activity, (tv::UserActivity{"YRConnectBTIntent", {{"connect", "Foo"}}}));
  }
}

// An application that was started but never listens: the command gives up
// after its timeout and says so.
TEST(ShortcutsWithoutApplication, AnApplicationThatNeverListensFailsAfterTheTimeout) {
  // The private folder holds no socket, so the hand-off has to ask for a start.
  PrivateRuntime runtime;
  int starts = 0;
  vkmshortcuts::Options options;
  options.timeoutMs = 700;
  // Reports success without starting anything, which looks to the command like an application that
  // hangs before it listens.
  options.startHost = [&starts](QString*) {
    ++starts;
    return true;
  };
  QElapsedTimer clock;
  clock.start();
  QString why;
  EXPECT_FALSE(vkmshortcuts::handOff({"YRConnectBTIntent", {{"connect", "Foo"}}}, options, &why));
  // The bound lies 50 ms under the timeout of 700 ms, to leave room for coarse timers while still
  // showing that the command really waited.
  EXPECT_GE(clock.elapsed(), 650);
  // Its own timeout, not the default one: the default is far enough above
  // it that a loaded machine's delays do not reach it.
  static_assert(vkmshortcuts::kHandOffTimeoutMs >= 10000);
  EXPECT_LT(clock.elapsed(), vkmshortcuts::kHandOffTimeoutMs);
  // Waiting for the socket must not ask for a second start, however often it is tried.
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(why.contains("Tally Vane did not start within 0.7 s")) << why.toStdString();

  // A start that fails is reported at once, not after the timeout.
  options.timeoutMs = 2 * tvtest::kPatienceMs;
  options.startHost = [](QString* why) {
    *why = QStringLiteral("no such launcher");
    return false;
  };
  clock.restart();
  EXPECT_FALSE(vkmshortcuts::handOff({"YRConnectBTIntent", {}}, options, &why));
  EXPECT_LT(clock.elapsed(), tvtest::kPatienceMs);
  // The reason given by the start hook is appended to the command's own sentence, so the user sees
  // both.
  EXPECT_EQ(why, "Tally Vane is not running and could not be started: no such launcher");
}

}  // namespace

#include "ShortcutsTest.moc"
