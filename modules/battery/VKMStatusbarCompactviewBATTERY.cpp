/*
 * Builds the combined window's battery panel from the shared block, then hands colours and history
 * to finishBuild.
 */
#include "modules/battery/VKMStatusbarCompactviewBATTERY.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewBATTERY)

VKMStatusbarCompactviewBATTERY::VKMStatusbarCompactviewBATTERY(QWidget* parent)
    : VKMStatusbarPanelBATTERY(parent, /*top=*/6) {}

void VKMStatusbarCompactviewBATTERY::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  // Seven rows hold the shared fields alone.
  buildBlock(colors, 7);
  finishBuild(colors, history);
}
