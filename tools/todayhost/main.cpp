// tvtodayhost: shows one module alone, the way a Today-style extension hosts
// it: the module's today views (compact or expanded, the module's setting),
// the "Show More" strip, and the module refreshed on a timer of its own.
//
//   tvtodayhost NAME [--plugins DIR] [--snapshot FILE] [--seconds S] [--edit]
//
// NAME is the module's bundle name without extension (vkmDemo). The module is
// looked for in DIR and its subfolders (default: the plug-in locator's PlugIns
// folder, then the build's folder of test bundles, where vkmDemo is).
// --snapshot renders the window to a PNG after S seconds (default 2.5) and
// quits; --seconds alone quits after S seconds; --edit shows the view-type
// choice instead of the module's view. A module that builds no Today view
// is said in one line, with status 1.
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/YRTodayStandAloneViewController.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Process.h"
#include "platform/ipc/Applications.h"
#include "platform/desktop/BusConnect.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Session.h"
#include "platform/gui/View.h"
#include "platform/gui/WheelScrolls.h"
#include "pluginsloader/VKMPluginsLoader.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <vector>

namespace {

class TodayHost : public YRTodayStandAloneViewController {
 public:
  TodayHost(QString name, QString pluginsDir) : name_(std::move(name)), pluginsDir_(std::move(pluginsDir)) {}

  tv::Bundle* bundlePlugIns() const override { return tv::Bundle::bundleForClass(&VKMPluginsLoader::staticMetaObject); }
  QString plugInsFolder() const override {
    if (!pluginsDir_.isEmpty()) return pluginsDir_;
    const QString builtIn = YRTodayStandAloneViewController::plugInsFolder();
    if (QFileInfo::exists(builtIn + u'/' + pluginFileName())) return builtIn;
    return QStringLiteral(TV_TEST_BUNDLES_DIR);
  }
  // Where the module was looked for, in words: the application's folder is
  // looked into, the last folder searched with its subfolders.
  QString searched() const {
    const QString walked = plugInsFolder() + QStringLiteral(" or its subfolders");
    if (!pluginsDir_.isEmpty()) return walked;
    return YRTodayStandAloneViewController::plugInsFolder() + QStringLiteral(", nor in ") + walked;
  }
  QString pluginFileName() const override { return name_ + QStringLiteral(".vkmbundle3"); }
  tv::Bundle* privateModuleBundle() const override { return VKMPluginsLoader::specialBundle(); }

 private:
  QString name_;
  QString pluginsDir_;
};

struct Options {
  QString name, plugins, snapshot;
  double seconds = 0;
  bool edit = false;
};

bool parse(const QStringList& args, Options* o) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--plugins") && hasValue)
      o->plugins = args[++i];
    else if (a == QLatin1String("--snapshot") && hasValue)
      o->snapshot = args[++i];
    else if (a == QLatin1String("--seconds") && hasValue)
      o->seconds = args[++i].toDouble();
    else if (a == QLatin1String("--edit"))
      o->edit = true;
    else if (!a.startsWith(QLatin1String("--")) && o->name.isEmpty())
      o->name = a;
    else
      return false;
  }
  return !o->name.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  // A Today host is an extension process: modules wire their today views there.
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setMainBundleIdentifier(vkm::kHostBundleId);
  // Its window is placed by the desktop; one line where no display server
  // Qt could use answers.
  std::vector<char*> qtArguments(argv, argv + argc);
  if (tv::session::prepareStart("tvtodayhost", false, &qtArguments) != tv::session::Prepared::Ready) return 1;
  int qtCount = int(qtArguments.size());
  qtArguments.push_back(nullptr);
  QApplication app(qtCount, qtArguments.data());
  // The application's icon, as its own windows have it.
  if (tv::Bundle* application = tv::Bundle::bundleWithPath(tv::apps::bundleWithIdentifier(vkm::kHostBundleId))) {
    const QIcon icon = application->icon();
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
  }
  // Before any widget: Qt's own first ask for the session bus must not be
  // the one that waits for it.
  tv::dbus::prepareForWindows();
  // As the application: the desktop's style and dark or light appearance,
  // and the wheel changes no choice that no click picked.
  tv::Appearance::takeDesktopLook();
  tv::WheelScrolls::install();
  Options opt;
  if (!parse(app.arguments(), &opt)) {
    fprintf(stderr, "usage: tvtodayhost NAME [--plugins DIR] [--snapshot FILE] [--seconds S] [--edit]\n");
    return 2;
  }
  TodayHost host(opt.name, opt.plugins);
  QWidget* view = host.view();
  if (host.moduleBundleIdentifier().isEmpty()) {
    // One that is there but refused must not pass for one missing.
    const QStringList refused = host.refusedBundles();
    if (refused.isEmpty())
      fprintf(stderr, "tvtodayhost: no module %s.vkmbundle3 found in %s\n", qPrintable(opt.name),
              qPrintable(host.searched()));
    for (const QString& why : refused) fprintf(stderr, "tvtodayhost: cannot show %s\n", qPrintable(why));
    return 1;
  }
  // The module's name, short enough for a title bar as narrow as the view;
  // the id goes to the terminal.
  const QString id = host.moduleBundleIdentifier();
  const QString title = VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(id);
  // Most modules build no Today view: their window would hold "Show More"
  // alone.
  if (!host.offersTodayViews()) {
    fprintf(stderr, "tvtodayhost: %s (%s) has no Today views to show\n", qPrintable(opt.name),
            qPrintable(title.isEmpty() ? id : title));
    return 1;
  }
  view->setWindowTitle(title.isEmpty() ? opt.name : title);
  printf("tvtodayhost: showing %s (%s)\n", qPrintable(opt.name), qPrintable(id));
  fflush(stdout);
  view->show();
  if (opt.edit) host.widgetDidBeginEditing();
  if (!opt.snapshot.isEmpty()) {
    const double after = opt.seconds > 0 ? opt.seconds : 2.5;
    QTimer::singleShot(int(after * 1000), &app, [&] {
      // As the window shows it: its ground under the views.
      const bool ok = view->grab().toImage().save(opt.snapshot);
      fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "snapshot" : "cannot write", qPrintable(opt.snapshot));
      app.exit(ok ? 0 : 1);
    });
  } else if (opt.seconds > 0) {
    QTimer::singleShot(int(opt.seconds * 1000), &app, &QApplication::quit);
  }
  return app.exec();
}
