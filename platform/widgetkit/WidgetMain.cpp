// The widget extension's main function.
#include "platform/bundle/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/Process.h"
#include "platform/core/PropertyList.h"
#include "platform/desktop/BusCall.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Session.h"
#include "platform/gui/WheelScrolls.h"
#include "platform/widgetkit/WidgetHost.h"
#include "platform/widgetkit/WidgetInstances.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QIcon>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tv {
namespace {

enum class Mode { Usage, List, Render, Window };

struct Options {
  Mode mode = Mode::Usage;
  QString dir;
  double warmup = 0;
  std::optional<WidgetFamily> family;
  QString instance;
  QString error;
};

Options parse(const QStringList& args) {
  Options o;
  auto bad = [&o](const QString& why) {
    o.error = why;
    return o;
  };
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--list") && o.mode == Mode::Usage) {
      o.mode = Mode::List;
    } else if (a == QLatin1String("--render") && o.mode == Mode::Usage) {
      if (!hasValue) return bad(QStringLiteral("--render needs a folder"));
      o.mode = Mode::Render;
      o.dir = args[++i];
    } else if (a == QLatin1String("--window") && o.mode == Mode::Usage) {
      o.mode = Mode::Window;
    } else if (a == QLatin1String("--warmup")) {
      bool ok = false;
      o.warmup = hasValue ? args[++i].toDouble(&ok) : 0;
      if (!ok || !std::isfinite(o.warmup) || o.warmup < 0) return bad(QStringLiteral("--warmup needs seconds"));
    } else if (a == QLatin1String("--family")) {
      o.family = hasValue ? widgetFamilyNamed(args[++i]) : std::nullopt;
      if (!o.family) return bad(QStringLiteral("--family needs small, medium or large"));
    } else if (a == QLatin1String("--instance")) {
      o.instance = hasValue ? args[++i] : QString();
      if (!isValidWidgetInstanceName(o.instance))
        return bad(QStringLiteral("--instance needs a name of letters, digits, '.', '-' or '_'"));
    } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      o.mode = Mode::Usage;
      return o;
    } else {
      return bad(QStringLiteral("unknown argument %1").arg(forLog(a)));
    }
  }
  if (o.warmup > 0 && o.mode != Mode::Render) return bad(QStringLiteral("--warmup goes with --render"));
  if (o.family && o.mode != Mode::Window) return bad(QStringLiteral("--family goes with --window"));
  if (!o.instance.isEmpty() && o.mode != Mode::Render && o.mode != Mode::Window)
    return bad(QStringLiteral("--instance goes with --render or --window"));
  return o;
}

void printUsage(FILE* to, const QString& name) {
  const QByteArray n = name.toLocal8Bit();
  std::fprintf(to,
               "usage: %s --list\n"
               "       %s --render DIR [--warmup SECONDS] [--instance NAME]\n"
               "       %s --window [--family small|medium|large] [--instance NAME]\n"
               "\n"
               "  --list     each widget: kind, name, description, families (tab-separated)\n"
               "  --render   draws the placeholder, a snapshot and a timeline of each widget\n"
               "             in every family it offers to PNG files (scale 2) in DIR, with\n"
               "             index.json; --warmup refreshes every 1.5 s for SECONDS first\n"
               "  --window   shows the current entries in a window that follows the timelines\n"
               "  --instance the widget instance whose stored choices are shown (default)\n",
               n.constData(), n.constData(), n.constData());
}

QString infoString(Bundle* bundle, const QString& key) {
  const QVariant v = bundle->objectForInfoDictionaryKey(key);
  return plist::kindOf(v) == plist::Kind::String ? v.toString() : QString();
}

}  // namespace

int widgetMain(int argc, char** argv, const std::function<std::unique_ptr<WidgetBundle>()>& makeBundle,
               const WidgetMainHooks& hooks) {
  process::setKind(process::Kind::Extension);
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const QString name = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("widget");
  const Options options = parse(args);
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(options.error));
    printUsage(stderr, name);
    return 2;
  }
  if (options.mode == Mode::Usage) {
    printUsage(stdout, name);
    return 0;
  }
  // Listing and rendering draw offscreen; they need no display.
  if (options.mode != Mode::Window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (options.mode == Mode::Window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fprintf(stderr, "%s: --window needs a display\n", qPrintable(name));
    return 1;
  }
  // A window belongs to the session: a logout's signal quits it at any
  // moment from here on (heard once the event loop runs; before, it ends
  // the start), within the quit's bound.
  if (options.mode == Mode::Window) process::catchTerminationSignals();
  // A widget's window is placed by the desktop: it runs on the platform Qt
  // would take, or the other where that one cannot start; one line where
  // none can.
  std::vector<char*> qtArguments(argv, argv + argc);
  switch (session::prepareStart(qPrintable(name), false, &qtArguments)) {
    case session::Prepared::Ready:
      break;
    case session::Prepared::CannotStart:
      return 1;
    case session::Prepared::ToldToQuit:
      return 0;
  }
  int qtCount = int(qtArguments.size());
  qtArguments.push_back(nullptr);

  // Set by the session bus going (below); outlives the application.
  bool busGone = false;
  QApplication app(qtCount, qtArguments.data());
  // The wheel over a widget's controls changes nothing no click picked.
  WheelScrolls::install();
  // The extension's own bundle (the .appex around the executable, through a
  // link in bin/ too) says who it is.
  Bundle* main = Bundle::mainBundle();
  const QString identifier = infoString(main, QStringLiteral("CFBundleIdentifier"));
  if (!identifier.isEmpty()) process::setMainBundleIdentifier(identifier);
  const QVariant extension = main->objectForInfoDictionaryKey(QStringLiteral("NSExtension"));
  if (plist::kindOf(extension) == plist::Kind::Dictionary) {
    const QVariant point = extension.toMap().value(QStringLiteral("NSExtensionPointIdentifier"));
    if (plist::kindOf(point) == plist::Kind::String) process::setExtensionPointIdentifier(point.toString());
  }

  // A widget window belongs to the session: it ends with the session bus,
  // one that goes while the window is made included. Told through the event
  // loop: a loop run as the window is made hears it before the program's own.
  // Followed once connected, which nothing here waits for.
  if (options.mode == Mode::Window) {
    dbus::whenConnected(dbus::BusType::Session, &app, [&app, &busGone](const QDBusConnection& bus) {
      dbus::onGone(bus, &app, [&busGone] {
        log(QStringLiteral("The session bus went away; quitting"));
        busGone = true;
        QCoreApplication::quit();
      });
    });
  }

  // Before any widget: Qt's own first ask for the session bus must not be
  // the one that waits for it.
  if (options.mode == Mode::Window || options.mode == Mode::Render) dbus::prepareForWindows();

  // Told to quit as the start got here: no window is made to be closed.
  if (options.mode == Mode::Window && process::terminationSignal() != 0) return 0;
  if (!options.instance.isEmpty()) setCurrentWidgetInstance(options.instance);
  WidgetHost host(makeBundle ? makeBundle() : nullptr);
  switch (options.mode) {
    case Mode::List:
      std::fputs(host.listing().toLocal8Bit().constData(), stdout);
      return 0;
    case Mode::Render: {
      if (options.warmup > 0) host.warmUp(options.warmup);
      QString error;
      QStringList files;
      if (!host.renderAll(options.dir, 2.0, &error, &files)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
        return 1;
      }
      std::printf("%lld files in %s (index.json)\n", static_cast<long long>(files.size()), qPrintable(options.dir));
      return 0;
    }
    case Mode::Window: {
      // The window and its controls look as the desktop does, dark or light.
      Appearance::takeDesktopLook();
      // Task lists name and group a window by its class, the application's
      // name (else the executable's), and show its icon: the widget's name
      // and the icon of the application the extension belongs to.
      QString displayName = infoString(main, QStringLiteral("CFBundleDisplayName"));
      if (displayName.isEmpty() && !host.widgets().empty())
        displayName = host.widgets().front()->configurationDisplayName();
      if (!displayName.isEmpty()) QCoreApplication::setApplicationName(displayName);
      // Its desktop entry (named by its identifier, matched on X11 by the
      // class) gives task lists that go by entries the same name and the
      // application's icon; Wayland matches it by this name.
      if (!identifier.isEmpty()) QGuiApplication::setDesktopFileName(identifier);
      if (Bundle* application = Bundle::bundleWithPath(Bundle::applicationAroundExtension(main->bundlePath()))) {
        const QIcon icon = application->icon();
        if (!icon.isNull()) QGuiApplication::setWindowIcon(icon);
      }
      QString title = hooks.windowTitle ? hooks.windowTitle(host) : QString();
      if (title.isEmpty()) title = displayName;
      QString error;
      QWidget* window = host.showWindow(options.family, &error, title.isEmpty() ? name : title);
      if (!window) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(error));
        return 1;
      }
      if (hooks.observeReloads) hooks.observeReloads(host);
      process::onTerminationSignal([](int) { QCoreApplication::quit(); });
      if (busGone) return 0;
      return app.exec();
    }
    case Mode::Usage:
      break;
  }
  return 0;
}

}  // namespace tv
