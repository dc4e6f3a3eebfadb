/*
 * Builds the smaller memory panel from the base's parts: the four shared rows first, then
 * finishBuild for graph and layout.
 */
#include "modules/memory/VKMStatusbarCompactviewMEM.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewMEM)

VKMStatusbarCompactviewMEM::VKMStatusbarCompactviewMEM(QWidget* parent)
    : VKMStatusbarPanelMEM(parent, /*top=*/6, /*bottomWithoutGraph=*/6) {}

void VKMStatusbarCompactviewMEM::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  buildBlock(colors, 4);
  finishBuild(colors, history);
}
