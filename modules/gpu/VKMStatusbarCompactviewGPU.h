#pragma once
// The GPU panel of the combined window (also the compact today view). While
// the GPU table is empty it shows the helper-missing view instead of rows;
// that prompt follows the helper on each refresh of the shown panel.
#include "common/services/VKMHelperMissing.h"
#include "modules/gpu/VKMStatusbarPanelGPU.h"

class VKMStatusbarCompactviewGPU : public VKMStatusbarPanelGPU {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewGPU(QWidget* parent = nullptr) : VKMStatusbarPanelGPU(parent) {}

  void addMissingHelperView();
  void removeHelperView();
  VKMHelperMissing* helperMissingView() const { return helperMissingView_; }
  double fittingHeight() const override;
  void updateView() override;

 protected:
  void updateHelperMissingView(bool tableIsEmpty) override;
  bool showsHelperMissingView() const override { return !helperMissingView_.isNull(); }

 private:
  // What the helper-missing view stands in for is hidden while it shows.
  void showContent(bool shown);

  QPointer<VKMHelperMissing> helperMissingView_;
};
