// A widget extension's command line, run as its own process: the usage, the
// listing with the process's identity (also through a link to it), a render
// run with its files, and a window that ends with its session bus.
#include "platform/desktop/BusCall.h"
#include "tests/support/OwnBus.h"
#include "tests/support/TestSupport.h"
#include "tests/widgetkit/FakeWidgets.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kExtension = QStringLiteral(TV_TEST_WIDGET_EXTENSION);

struct Outcome {
  int code = -1;
  QString out, err;
};

Outcome run(const QStringList& args, const QString& program = kExtension) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // listing and rendering choose offscreen themselves
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForFinished(30000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

class WidgetExtension : public tvtest::HomeTest {};

TEST_F(WidgetExtension, UsageAndBadArguments) {
  struct Case {
    QStringList args;
    int code;
    const char* says;  // in the output the case goes to
  };
  const Case cases[] = {
      {{}, 0, "usage: TVTestWidgetExtension --list"},
      {{"--help"}, 0, "--render DIR [--warmup SECONDS]"},
      {{"--frobnicate"}, 2, "unknown argument --frobnicate"},
      {{"--render"}, 2, "--render needs a folder"},
      {{"--window", "--family", "huge"}, 2, "--family needs small, medium or large"},
      {{"--list", "--warmup", "3"}, 2, "--warmup goes with --render"},
      {{"--render", "/tmp/x", "--warmup", "soon"}, 2, "--warmup needs seconds"},
      {{"--window"}, 1, "--window needs a display"},
      // Instances name files: only plain names, and only where an instance is shown.
      {{"--render", "/tmp/x", "--instance", "../desk"}, 2, "--instance needs a name"},
      {{"--render", "/tmp/x", "--instance"}, 2, "--instance needs a name"},
      {{"--list", "--instance", "desk"}, 2, "--instance goes with --render or --window"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(QString::fromLatin1(c.says)))
        << r.out.toStdString() << r.err.toStdString();
  }
}

// Its start-up also keeps the wheel from changing a choice no click picked,
// as every program's does.
TEST_F(WidgetExtension, ListsItsWidgetsAsAnExtensionOfItsOwnBundle) {
  const QString identity =
      "id=com.brantholm.tallyvane.TVTestWidgetExtension point=com.apple.widgetkit-extension extension=yes wheel=kept";
  const QString expected = "test.widget\tFake test.widget\t" + identity + "\tsmall,medium\n" +
                           "test.widget.circle\tFake test.widget.circle\t" + identity + "\tsmall\n";
  const Outcome direct = run({"--list"});
  EXPECT_EQ(direct.code, 0) << direct.err.toStdString();
  EXPECT_EQ(direct.out, expected);

  // Started through a link elsewhere (as bin/ holds), it is still its bundle.
  QTemporaryDir bin;
  const QString link = bin.filePath("TVTestWidgetExtension");
  ASSERT_TRUE(QFile::link(kExtension, link));
  const Outcome linked = run({"--list"}, link);
  EXPECT_EQ(linked.code, 0) << linked.err.toStdString();
  EXPECT_EQ(linked.out, expected);
}

TEST_F(WidgetExtension, RendersEveryEntryWithAnIndex) {
  QTemporaryDir dir;
  const QString out = dir.filePath("render");
  const Outcome r = run({"--render", out, "--warmup", "1.6"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("16 files in")) << r.out.toStdString();
  const QImage small(QDir(out).filePath("test.widget-snapshot-small.png"));
  EXPECT_EQ(small.size(), QSize(340, 340));
  // Warm-up refreshed both widgets at least once before the snapshot's own.
  EXPECT_GE(small.pixelColor(170, 170).red(), 3);
  QFile index(QDir(out).filePath("index.json"));
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  const QJsonArray widgets = QJsonDocument::fromJson(index.readAll()).object()["widgets"].toArray();
  ASSERT_EQ(widgets.size(), 2);
  EXPECT_EQ(widgets[1].toObject()["timeline"].toObject()["entries"].toArray().size(), 3);

  // A folder that cannot be made is an error.
  tvtest::writeFile(dir.filePath("plain"), "x");
  const Outcome blocked = run({"--render", dir.filePath("plain/render")});
  EXPECT_EQ(blocked.code, 1);
  EXPECT_TRUE(blocked.err.contains("cannot make the folder")) << blocked.err.toStdString();
}

// A window belongs to the session: its bus going ends it, from the moment
// the program is on that bus, the making of its window included.
TEST_F(WidgetExtension, AWindowEndsWithItsSessionBusFromItsFirstMoment) {
  tvtest::OwnBus daemon;
  if (daemon.address().isEmpty()) GTEST_SKIP() << "dbus-daemon cannot be started here";
  QDBusConnection watching = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("widget-watching"));
  ASSERT_TRUE(watching.isConnected());
  QProcess widget;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), daemon.address());
  widget.setProcessEnvironment(env);
  widget.setProcessChannelMode(QProcess::MergedChannels);
  widget.start(kExtension, {QStringLiteral("--window")});
  ASSERT_TRUE(widget.waitForStarted(tvtest::kPatienceMs));
  // The bus goes as soon as the program is on it.
  const auto onTheBus = [&] {
    const QDBusMessage names = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    for (const QString& name : watching.call(names).arguments().value(0).toStringList()) {
      QDBusMessage pid = QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
      pid << name;
      if (tv::dbus::firstArgument(watching.call(pid)).toLongLong() == widget.processId()) return true;
    }
    return widget.state() == QProcess::NotRunning;
  };
  ASSERT_TRUE(tvtest::waitFor(onTheBus));
  daemon.kill();
  QDBusConnection::disconnectFromBus(QStringLiteral("widget-watching"));
  const bool ended = widget.waitForFinished(tvtest::kPatienceMs);
  if (!ended) {
    widget.kill();
    widget.waitForFinished(tvtest::kPatienceMs);
  }
  const QString log = QString::fromLocal8Bit(widget.readAll());
  EXPECT_TRUE(ended) << "the window ran on without its bus: " << log.toStdString();
  EXPECT_EQ(widget.exitStatus(), QProcess::NormalExit) << log.toStdString();
  EXPECT_EQ(widget.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("The session bus went away"))) << log.toStdString();
}

}  // namespace
