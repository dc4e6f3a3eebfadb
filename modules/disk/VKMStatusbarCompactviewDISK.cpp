/*
 * Hosts a VKMDisksCombinedView and keeps the panel as tall as that list. buildContent makes the
 * list and has to run before awakeFromNib and updateView, which pass over a missing one. From then
 * on the list's height signal drives fitHeight, and updateView hands over the model data before
 * asking for a redraw.
 */
#include "modules/disk/VKMStatusbarCompactviewDISK.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewDISK)
TV_REGISTER_CLASS(VKMStatusbarExpandedviewDISK)

VKMStatusbarCompactviewDISK::VKMStatusbarCompactviewDISK(QWidget* parent)
    : VKMGenericStatusbarCompactExpandedView(parent) {
  setFrameSize(QSizeF(VKMDisksCombinedView::kWidth, 4));
}

void VKMStatusbarCompactviewDISK::buildContent(VKMColor* colors, VKMGraphArrays* history) {
  diskCombinedView = new VKMDisksCombinedView;
  diskCombinedView->buildContent(this, colors, history);
  QObject::connect(diskCombinedView, &VKMDisksCombinedView::contentHeightChanged, this, [this] { fitHeight(); });
}

void VKMStatusbarCompactviewDISK::awakeFromNib() {
  if (diskCombinedView) diskCombinedView->awakeFromNib();
}

void VKMStatusbarCompactviewDISK::fitHeight() {
  if (!diskCombinedView) return;
  const QSizeF size(VKMDisksCombinedView::kWidth, diskCombinedView->contentHeight());
  // The frame is set only when the size differs, so a repeated height signal causes no further
  // resize.
  if (tv::View::frameOf(this).size() != size) setFrameSize(size);
}

void VKMStatusbarCompactviewDISK::updateView() {
  if (hasbeenAlreadyUpdatedOnce && !tv::View::isWindowOnScreen(this)) return;
  hasbeenAlreadyUpdatedOnce = true;
  if (!diskCombinedView) return;
  diskCombinedView->setModelData(modelData());
  diskCombinedView->updateCombinedView();
}
