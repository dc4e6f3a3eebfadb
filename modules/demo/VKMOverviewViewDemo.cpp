/*
 * Shows the module's localised letters and the model's refresh count.
 */
#include "modules/demo/VKMOverviewViewDemo.h"

void VKMOverviewViewDemo::updateView() {
  setModuleTrigram(VKMLoc(QStringLiteral("ukn")));
  setStringValue(modelData().value(QStringLiteral("refreshes")).toString());
}
