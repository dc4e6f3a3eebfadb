/*
 * Hosts one VKMBTCombinedView and keeps the panel as tall as that list. buildContent creates the
 * list and has to come first, since the other methods skip their work without it. A refresh hands
 * over the model data and then updates the list, whose height changes come back through
 * contentHeightChanged to fitHeight.
 */
#include "modules/bluetooth/VKMStatusbarCompactviewBT.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewBT)
TV_REGISTER_CLASS(VKMStatusbarExpandedviewBT)

VKMStatusbarCompactviewBT::VKMStatusbarCompactviewBT(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  setFrameSize(QSizeF(VKMBTCombinedView::kWidth, 4));
}

void VKMStatusbarCompactviewBT::buildContent(VKMColor* colors) {
  btCombinedView = new VKMBTCombinedView;
  btCombinedView->buildContent(this, colors);
  QObject::connect(btCombinedView, &VKMBTCombinedView::contentHeightChanged, this, [this] { fitHeight(); });
}

void VKMStatusbarCompactviewBT::awakeFromNib() {
  if (btCombinedView) btCombinedView->awakeFromNib();
}

void VKMStatusbarCompactviewBT::fitHeight() {
  if (!btCombinedView) return;
  const QSizeF size(VKMBTCombinedView::kWidth, btCombinedView->contentHeight());
  // Resizing only on a difference spares needless layout.
  if (frame().size() != size) setFrameSize(size);
}

void VKMStatusbarCompactviewBT::updateView() {
  if (hasbeenAlreadyUpdatedOnce && !tv::View::isWindowOnScreen(this)) return;
  hasbeenAlreadyUpdatedOnce = true;
  if (!btCombinedView) return;
  btCombinedView->setModelData(modelData());
  btCombinedView->updateCombinedView();
}
