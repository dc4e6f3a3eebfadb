// tvmodulehost: loads module bundles as the application does and drives them on
// the refresh timer, printing each refresh. Runs offscreen.
//
//   tvmodulehost [--plugins DIR]... [--bundle PATH]... [--sys-root DIR]
//                [--proc-root DIR] [--ticks N] [--seconds S]
//
// Without --plugins or --bundle it loads the bundles of the plug-in locator's
// PlugIns folder. --sys-root and --proc-root point every reader (the laptop and
// fan probes, the modules, the helper it starts) at other /sys and /proc trees.
// --ticks ends after N refreshes of every module, --seconds after S seconds.
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMModuleBundles.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"
#include "platform/core/Perform.h"
#include "platform/core/Process.h"
#include "pluginsloader/VKMPluginsLoader.h"
#include "tools/support/ToolApplication.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <map>

namespace {

// One stream serves the whole run, built on first use. Output has to go through say(), whose
// Qt::endl also flushes, so a refresh shows at once even when stdout is a pipe.
QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}

void say(const QString& line) { out() << line << Qt::endl; }

// Prints a module's values each time its model publishes them.
class Printer : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  // The callback runs on the main queue once the count hits `ticks`. With `ticks` 0 it never runs,
  // since the count is raised to 1 before the first comparison.
  Printer(QString id, int ticks, std::function<void()> reached)
      : id_(std::move(id)), ticks_(ticks), reached_(reached) {}
  // The binding only writes this property; the getter completes the declaration and holds nothing.
  QVariantMap modelData() const { return {}; }
  void arm() { armed_ = true; }
  // Runs on whichever thread the model publishes from, so that thread is noted here, before the
  // hop to the main queue would hide it.
  void setModelData(const QVariantMap& data) {
    if (!armed_) return;  // the binding's first push is the model's start, not a refresh
    const bool onMain = tv::dispatch::isMainThread();
    // Printing and counting happen on the main queue, so lines do not mix and `count_` is touched
    // by one thread. The queued step holds `this`: a Printer has to outlive the steps it has
    // posted.
    tv::dispatch::mainAsync([this, data, onMain] {
      const QString json = QString::fromUtf8(QJsonDocument::fromVariant(data).toJson(QJsonDocument::Compact));
      say(QStringLiteral("refresh %1 %2 %3")
              .arg(id_, onMain ? QStringLiteral("main") : QStringLiteral("worker"), json));
      // Equality makes this fire once: with 3 ticks the third refresh calls it and the fourth does
      // not, though it is still printed if the loop is running.
      if (++count_ == ticks_ && reached_) reached_();
    });
  }

 private:
  QString id_;
  int ticks_;
  int count_ = 0;
  bool armed_ = false;
  std::function<void()> reached_;
};

struct Options {
  QStringList plugins;
  QStringList bundles;
  QString sysRoot;
  QString procRoot;
  // Zero means no limit, here and in `seconds`. Text that is no number also becomes 0.
  int ticks = 0;
  double seconds = 0;
};

// Each option takes the argument after it, whatever that looks like. An unknown word, or an option
// in last place with no value, ends in false and the usage text. Repeated --plugins and --bundle
// add up; for the others the last one wins.
bool parse(const QStringList& args, Options* o) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == QLatin1String("--plugins") && hasValue)
      o->plugins << args[++i];
    else if (a == QLatin1String("--bundle") && hasValue)
      o->bundles << args[++i];
    else if (a == QLatin1String("--sys-root") && hasValue)
      o->sysRoot = args[++i];
    else if (a == QLatin1String("--proc-root") && hasValue)
      o->procRoot = args[++i];
    else if (a == QLatin1String("--ticks") && hasValue)
      o->ticks = args[++i].toInt();
    else if (a == QLatin1String("--seconds") && hasValue)
      o->seconds = args[++i].toDouble();
    else
      return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tvtool::Application app(argc, argv, tvtool::Start().userHome().mainBundle(vkm::kHostBundleId));
  Options opt;
  if (!parse(app.arguments(), &opt)) {
    fprintf(stderr,
            "usage: tvmodulehost [--plugins DIR]... [--bundle PATH]... [--sys-root DIR] [--proc-root DIR] "
            "[--ticks N] [--seconds S]\n");
    return 2;
  }
  // The platform's roots, before any bundle or reader looks at them.
  if (!opt.sysRoot.isEmpty()) qputenv("TALLYVANE_SYS_ROOT", QFile::encodeName(QFileInfo(opt.sysRoot).absoluteFilePath()));
  // Made absolute because the environment passes to child processes, where a relative path would
  // depend on their working directory.
  if (!opt.procRoot.isEmpty())
    qputenv("TALLYVANE_PROC_ROOT", QFile::encodeName(QFileInfo(opt.procRoot).absoluteFilePath()));
  // The default folder counts only when neither option is given: --bundle alone loads just those
  // bundles.
  if (opt.plugins.isEmpty() && opt.bundles.isEmpty()) opt.plugins << VKMPluginsLoader::builtInPlugInsPath();
  const QString sysRoot = tv::paths::sysRoot();
  say(QStringLiteral("roots sys=%1 proc=%2").arg(sysRoot, tv::paths::procRoot()));
  const bool laptop = VKMIsLaptop::isHardwareLaptop(sysRoot);
  const bool fans = VKMIsLaptop::isHardwareHaveFans(sysRoot);
  say(QStringLiteral("probe laptop=%1 fans=%2").arg(laptop ? "yes" : "no", fans ? "yes" : "no"));

  VKMTimer timer;
  tvtool::ModuleTable table;
  // The timer's property follows the table's, so each module inserted below reaches the timer
  // without another call.
  tv::bind(&timer, "modules", &table, "modules");
  say(QStringLiteral("interval %1").arg(timer.timerInterval()));

  if (tv::Bundle* special = VKMPluginsLoader::specialBundle())
    say(QStringLiteral("private module %1").arg(special->bundlePath()));

  // Bundles named one by one come first, in the order given, then those of each folder.
  QStringList paths = opt.bundles;
  for (const QString& dir : opt.plugins) {
    QStringList found;
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString p = it.next();
      if (p.endsWith(QLatin1String(".vkmbundle3")) && QFileInfo(p).completeBaseName() != QLatin1String("vkmPrivate"))
        found << p;
    }
    // The iterator promises no order. Sorting within each folder makes runs comparable and keeps
    // the order of the --plugins options.
    found.sort();
    paths << found;
  }

  // Held by pointer because bindings and queued steps keep a Printer's address, which must not
  // change as the vector grows.
  std::vector<std::unique_ptr<Printer>> printers;
  // Both counters are captured by reference, so the callback sees the final number of modules:
  // with three loaded, the third Printer to reach its ticks quits the application.
  int reached = 0;
  int modules = 0;
  for (const QString& path : paths) {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
    if (!bundle) {
      say(QStringLiteral("skipped %1: no such bundle").arg(path));
      continue;
    }
    // Info.plist decides before any code is loaded.
    if (const QString notHere = VKMModuleBundles::notForThisMachine(bundle, laptop, fans); !notHere.isEmpty()) {
      say(QStringLiteral("skipped %1: %2").arg(path, notHere));
      continue;
    }
    if (!bundle->load()) {
      say(QStringLiteral("skipped %1: %2").arg(path, bundle->loadError()));
      continue;
    }
    // Comes after load(), since the class is the bundle's own. A bundle that fails at this or an
    // earlier step is reported and left out, and the loop goes on.
    QObject* principal = tv::ClassRegistry::create(bundle->principalClass());
    if (!principal || !tv::responds(principal, "statusbarView")) {
      say(QStringLiteral("not a module %1").arg(path));
      continue;
    }
    auto* module = qobject_cast<VKMGenericModuleController*>(principal);
    if (!module) {
      say(QStringLiteral("not a module %1").arg(path));
      continue;
    }
    module->initMainApp();
    module->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    const QString id = bundle->bundleIdentifier();
    // The icon and the name are registered under the id first, because the lookups below ask by
    // that id.
    VKMIconsForModules::icons()->addIconForBundleIdentifier(id);
    VKMDisplaynameForModules::displayname()->addDisplaynameForBundleIdentifier(id);
    const QImage icon = VKMIconsForModules::icons()->iconForBundleIdentifier(id);
    say(QStringLiteral("loaded %1 \"%2\" %3 icon %4x%5")
            .arg(id, VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(id),
                 VKMDisplaynameForModules::displayname()->displayname3LettersNameForBundleIdentifier(id))
            .arg(icon.width())
            .arg(icon.height()));
    ++modules;
    printers.push_back(std::make_unique<Printer>(id, opt.ticks, [&] {
      if (++reached == modules) app.quit();
    }));
    tv::bind(printers.back().get(), "modelData", module->modulemodelobj.get(), "modelData");
    // Armed only after the bind. Otherwise its first push would be counted, and --ticks 1 would
    // end the run before a single refresh.
    printers.back()->arm();
    // The table gets the module before the timer is told its id, so the id already has a module
    // behind it.
    table.insert(id, module);
    timer.addModule(id);
  }
  // Without a module no Printer could ever end the loop, so it is not entered. This is a failure
  // only when ticks were asked for.
  if (modules == 0) {
    say(QStringLiteral("no module loaded"));
    return opt.ticks > 0 ? 1 : 0;
  }
  // 2.5 becomes 2500 ms. With --ticks as well, whichever limit comes first ends the run; with
  // neither, the loop has no end of its own.
  if (opt.seconds > 0) QTimer::singleShot(static_cast<int>(opt.seconds * 1000), &app, &QApplication::quit);
  return app.exec();
}

#include "main.moc"
