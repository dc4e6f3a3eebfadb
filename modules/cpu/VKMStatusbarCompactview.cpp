/*
 * Builds the four shared figures in a four-row block with the graphs after it, leaving updates to
 * the base class.
 */
#include "modules/cpu/VKMStatusbarCompactview.h"

VKMStatusbarCompactview::VKMStatusbarCompactview(QWidget* parent)
    : VKMStatusbarPanelCPU(parent, /*top=*/6, /*bottomWithoutGraph=*/6) {}

void VKMStatusbarCompactview::buildContent(VKMColor* colors, VKMGraphArraysMultiple* graphs) {
  colorObject = colors;
  buildBlock(colors, 4);
  finishBuild(colors, graphs);
}
