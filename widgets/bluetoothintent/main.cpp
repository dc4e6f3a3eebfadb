// VKM_BT2_Widget_Intent list | choose [--instance NAME] N... | clear [--instance NAME]
#include "platform/core/Process.h"
#include "widgetcommon/YRGroupWidgetCenter.h"
#include "widgets/bluetoothintent/VKMBtWidgetIntentCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  tv::process::setKind(tv::process::Kind::Extension);
  tv::process::setMainBundleIdentifier(QStringLiteral("com.brantholm.tallyvane.VKM_BT2_Widget_Intent"));
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  // Reload requests reach the running widget extensions as group notifications.
  tv::WidgetCenter::setShared(&YRGroupWidgetCenter::shared());
  return btwidgetintent::run(app.arguments().mid(1), out, err, tv::WidgetCenter::shared());
}
