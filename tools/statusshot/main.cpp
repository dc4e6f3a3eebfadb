// tvstatusshot --bundle PATH [--bundle PATH]... --out FILE [--combined] [--setting KEY=INTEGER]... [--wait MS]
// Loads module bundles, gives each its own status item (or, with --combined,
// puts all but the first in the combined item), shows them in the strip window,
// clicks the first item and saves the screen's top right corner with the open
// panel. Needs a display (Xvfb will do); the emulated home is a fresh folder
// unless TALLYVANE_HOME names one. The named colours are the built
// application bundle's.
#include "app/core/VKMComboController.h"
#include "common/modules/VKMConstants.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Process.h"
#include "platform/gui/Color.h"
#include "platform/status/StatusBar.h"
#include "platform/status/StripPresenter.h"
#include "tools/support/ToolApplication.h"

#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
void wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}
}  // namespace

int main(int argc, char** argv) {
  // A home given from outside is kept, so a sensor helper started there is reached.
  tvtool::Application app(argc, argv, tvtool::Start().homeFromOutside().onDisplay().mainBundle(vkm::kHostBundleId));
  // The application's named colours (the status label's and icon's among
  // them) from its bundle, as the application finds them: without them the
  // menu-bar views draw their gauges in no colour at all.
  tv::NamedColors::setMainResourcesResolver([] { return QStringLiteral(TV_APP_RESOURCES); });
  QStringList bundles;
  QString out;
  bool combined = false;
  QVariantMap settings;  // given to every module's settings before it loads them
  int openWait = 1500;   // from the click to the picture, in milliseconds
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--bundle") && i + 1 < args.size())
      bundles << args[++i];
    else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
      out = args[++i];
    else if (args[i] == QLatin1String("--combined"))
      combined = true;
    else if (args[i] == QLatin1String("--wait") && i + 1 < args.size())
      openWait = args[++i].toInt();
    else if (args[i] == QLatin1String("--setting") && i + 1 < args.size()) {
      const QString setting = args[++i];
      settings.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1).toLongLong());
    }
  }
  if (bundles.isEmpty() || out.isEmpty()) {
    fprintf(stderr, "usage: tvstatusshot --bundle PATH [--bundle PATH]... --out FILE [--combined] [--setting KEY=INTEGER]... [--wait MS]\n");
    return 2;
  }

  auto* strip = new tv::StripPresenter;
  tv::StatusBar::systemStatusBar()->setPresenter(strip);

  tvtool::ModuleTable table;
  VKMTimer timer;
  tv::bind(&timer, "modules", &table, "modules");
  QStringList ids;
  QVariantMap status;
  for (const QString& path : bundles) {
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
    if (!bundle || !bundle->load()) {
      fprintf(stderr, "cannot load %s\n", qPrintable(path));
      return 1;
    }
    auto* module = qobject_cast<VKMGenericModuleController*>(tv::ClassRegistry::create(bundle->principalClass()));
    if (!module) return 1;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
      VKMPreferencesForModules::standardUserDefaults()->setObject(it.value(), it.key(), bundle->bundleIdentifier());
    module->initMainApp();
    module->setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
    const QString id = bundle->bundleIdentifier();
    VKMIconsForModules::icons()->addIconForBundleIdentifier(id);
    VKMDisplaynameForModules::displayname()->addDisplaynameForBundleIdentifier(id);
    status.insert(id, QVariantMap{{"moduleStatus", qint64(combined && !ids.isEmpty() ? 0 : 1)}, {"showInMenuBar", qint64(1)}});
    table.insert(id, module);
    ids << id;
  }
  VKMUserDefaults::updateThePrefDicoWithObject(status, QStringLiteral("moduleStatus"));
  VKMUserDefaults::updateThePrefDicoWithObject(qint64(2), QStringLiteral("vkmBackgroundColor"));
  VKMUserDefaults::updateThePrefDicoWithObject(false, QStringLiteral("vkmWindowTransparency"));

  VKMComboController combo;
  combo.init();
  tv::bind(&combo, "modules", &table, "modules");
  tv::Menu appMenu;
  appMenu.addItem(QStringLiteral("Preferences…"), nullptr, {});
  combo.setApplicationMenu(&appMenu);
  for (const QString& id : ids) {
    combo.addModule(id);
    timer.addModule(id);
  }
  wait(2500);  // a refresh or two

  VKMMenubarItemController* first = combo.comboForIdentifier(ids.first());
  const QRect place = strip->itemRect(first->menubarStatusItem());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(place.center()), strip->window()->mapToGlobal(QPointF(place.center())),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(strip->window(), &press);
  wait(openWait);

  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect g = screen->geometry();
  const int w = std::min(g.width(), 720), h = std::min(g.height(), 480);
  const QPixmap shot = screen->grabWindow(0, g.right() - w + 1, g.top(), w, h);
  if (!shot.save(out)) {
    fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  printf("saved %s (%dx%d)\n", qPrintable(out), shot.width(), shot.height());
  return 0;
}
