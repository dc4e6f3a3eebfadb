#include "modules/gpu/VKMStatusbarCompactviewGPU.h"

#include "common/kit/YRView.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/gui/View.h"

TV_REGISTER_CLASS(VKMStatusbarCompactviewGPU)

namespace {
constexpr double kHelperMargin = 8;
}

void VKMStatusbarCompactviewGPU::updateView() {
  VKMStatusbarPanelGPU::updateView();
  // A prompt made before the helper started says what the helper needs now,
  // not what it needed then.
  if (helperMissingView_ && tv::View::isWindowOnScreen(this)) helperMissingView_->followHelper();
}

void VKMStatusbarCompactviewGPU::updateHelperMissingView(bool tableIsEmpty) {
  if (!tableIsEmpty) {
    removeHelperView();
    return;
  }
  addMissingHelperView();
  // A sample taken (the table is there, empty) found no graphics device;
  // before the first one, the prompt waits as for the helper's answer.
  helperMissingView_->setAnsweredWithNone(modelData().contains(gpu::kGpus));
}

void VKMStatusbarCompactviewGPU::addMissingHelperView() {
  if (helperMissingView_) return;
  dropRowConstraints();
  auto* helper = new VKMHelperMissing(this);
  helperMissingView_ = helper;
  tv::View::setFrameOf(helper, QRectF(0, 0, kWidth, helper->sizeHint().height()));
  YRView::addEdgeConstraintWithConstant(5, this, helper, 0);
  YRView::addEdgeConstraintWithConstant(6, this, helper, 0);
  YRView::addEdgeConstraintWithConstant(4, this, helper, -kHelperMargin);
  YRView::addEdgeConstraintWithConstant(3, this, helper, kHelperMargin);
  helper->show();
  showContent(false);
  fitHeight();
}

void VKMStatusbarCompactviewGPU::removeHelperView() {
  if (!helperMissingView_) return;
  delete helperMissingView_.data();
  helperMissingView_ = nullptr;
  showContent(true);
  fitHeight();
}

void VKMStatusbarCompactviewGPU::showContent(bool shown) {
  if (cpuGraph) cpuGraph->setHidden(!shown || !isCPUGraphShown());
  for (QWidget* w : {static_cast<QWidget*>(fpsCaption), static_cast<QWidget*>(fpsValue)})
    if (w) w->setHidden(!shown);
  if (missingHelpView && !shown) missingHelpView->hide();
}

double VKMStatusbarCompactviewGPU::fittingHeight() const {
  if (!helperMissingView_) return VKMStatusbarPanelGPU::fittingHeight();
  return kHelperMargin + helperMissingView_->sizeHint().height() + kHelperMargin;
}
