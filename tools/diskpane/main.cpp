// tvdiskpane: starts the disk module as the host does, on this machine's
// volumes, shows its settings pane, lists the volume pop-up's items, chooses
// a volume through the pop-up when asked and saves the pane's image.
//
//   tvdiskpane OUT.png [--choose NAME] [--scale F] [--alerts]
//
// With --alerts it saves the alerts pane instead.
//
// After a choice it prints the selected keys the model then published.
#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMModuleControllerDISK.h"
#include "modules/disk/VKMModuleModelDISK.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/Bundle.h"
#include "platform/core/Process.h"
#include "platform/gui/View.h"
#include "tools/support/ToolApplication.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <cstdio>

namespace {

void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QThreadPool::globalInstance()->waitForDone(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  tvtool::Application app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    fprintf(stderr, "usage: tvdiskpane OUT.png [--choose NAME] [--scale F]\n");
    return 2;
  }
  QString choose;
  double scale = 2;
  for (int i = 2; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--choose")) choose = args[i + 1];
    if (args[i] == QLatin1String("--scale")) scale = args[i + 1].toDouble();
  }

  // The module's code is linked in here; the host loads it from its bundle,
  // whose tables hold its texts.
  if (tv::Bundle* bundle = tv::Bundle::bundleWithPath(QStringLiteral(TV_DISK_BUNDLE)))
    bundle->adoptProgramCode();
  else
    fprintf(stderr, "no disk module bundle at %s: its texts are shown as their keys\n", TV_DISK_BUNDLE);
  VKMModuleControllerDISK module;
  module.init();
  module.bundleIdentifier = disk::kModuleId;
  module.initMainApp();
  module.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  module.updateModel();
  module.updateViews();
  spin(200);

  VKMViewsControllerDISK* vc = module.viewsController();
  const bool alerts = QCoreApplication::arguments().contains(QStringLiteral("--alerts"));
  QWidget* pane = alerts ? static_cast<QWidget*>(vc->preferenceNotificationview()) : vc->preferencesview();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Disk"));
  pane->setParent(&window);  // placing it rebuilds the volume pop-up
  window.resize(pane->size());
  window.show();
  spin(200);

  tv::PopUpButton* popup = vc->popBtnDiskToDisplayInMenuBar;
  for (int i = 0; i < popup->count(); ++i)
    printf("volume item %d: %s (%s)\n", i, qPrintable(popup->itemText(i)), qPrintable(vkm::itemToolTip(popup, i)));
  if (!choose.isEmpty()) {
    const int index = popup->findText(choose);
    if (index < 0) {
      fprintf(stderr, "no volume named %s\n", qPrintable(choose));
      return 1;
    }
    QElapsedTimer t;
    t.start();
    popup->setCurrentIndex(index);
    vc->actionChangeVolumeForMenuBar(popup);
    const QString uuid = vkm::itemToolTip(popup, index);
    const float before = module.model()->modelData().value(disk::kSelectedStorage).toFloat();
    while (t.elapsed() < 3000 && module.model()->selectedVolumeForMenuBar() != uuid) spin(5);
    spin(100);
    const QVariantMap data = module.model()->modelData();
    printf("chose %s after %lld ms: selectedStorage %.0f (was %.0f), selectedFree %.0f\n", qPrintable(choose),
           static_cast<long long>(t.elapsed()), data.value(disk::kSelectedStorage).toDouble(), double(before),
           data.value(disk::kSelectedFree).toDouble());
  }
  const QImage image = tv::renderToImage(&window, scale);
  const bool ok = image.save(args[1]);
  printf("%s %s\n", ok ? "saved" : "could not save", qPrintable(args[1]));
  return ok ? 0 : 1;
}
