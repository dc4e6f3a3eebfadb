// tvcpupanel: loads the CPU module as the host does, with the history graph on
// and one graph per logical processor, refreshes it for a while (the panel on
// screen, so the top five are ranked) and saves the panel's image.
//
//   tvcpupanel OUT.png [--seconds S] [--mode 0|1|2] [--scale F]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (under
// xvfb-run, "xcb" shows the real window).
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Process.h"
#include "platform/gui/View.h"
#include "tools/support/ToolApplication.h"

#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv) {
  tvtool::Application app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    fprintf(stderr, "usage: tvcpupanel OUT.png [--seconds S] [--mode 0|1|2] [--scale F]\n");
    return 2;
  }
  double seconds = 20, scale = 2;
  qint64 mode = 2;
  for (int i = 2; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toDouble();
    if (args[i] == QLatin1String("--mode")) mode = args[i + 1].toLongLong();
    if (args[i] == QLatin1String("--scale")) scale = args[i + 1].toDouble();
  }
  const QString id = QStringLiteral("com.brantholm.vkmCPU");
  auto* settings = VKMPreferencesForModules::standardUserDefaults();
  settings->setObject(qint64(1), QStringLiteral("showGraph"), id);
  settings->setObject(mode, QStringLiteral("cpucoresdisplayed"), id);
  settings->setObject(qint64(1), QStringLiteral("cpuTop5Type"), id);

  tv::Bundle* bundle = tv::Bundle::bundleWithPath(QStringLiteral(TV_CPU_BUNDLE));
  if (!bundle || !bundle->load()) {
    fprintf(stderr, "cannot load %s\n", TV_CPU_BUNDLE);
    return 1;
  }
  auto* module = qobject_cast<VKMGenericModuleController*>(tv::ClassRegistry::create(bundle->principalClass()));
  module->initMainApp();
  module->setVkmPreferencesDefault(settings);

  QWidget window;
  window.setWindowTitle(QStringLiteral("CPU"));
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, QColor(38, 38, 42));  // the colour object's dark window
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  VKMGenericStatusbarCompactExpandedView* panel = module->statusbarStandAloneView();
  panel->setParent(&window);
  panel->move(0, 0);
  panel->show();
  window.resize(panel->size());
  window.show();

  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [module] {
    module->updateModel();
    module->updateViews();
  });
  timer.start(250);
  QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
    timer.stop();
    window.resize(panel->size());
    const QImage image = tv::renderToImage(&window, scale);
    const bool ok = image.save(args[1]);
    fprintf(stderr, "%s %s (%dx%d)\n", ok ? "saved" : "could not save", qPrintable(args[1]), image.width(),
            image.height());
    app.exit(ok ? 0 : 1);
  });
  return app.exec();
}
