#include "modules/demo/VKMPanelViewDemo.h"

void VKMPanelViewDemo::updateView() {
  const QVariantMap data = modelData();
  text_ = data.value(QStringLiteral("title")).toString() + u' ' + data.value(QStringLiteral("refreshes")).toString();
}
