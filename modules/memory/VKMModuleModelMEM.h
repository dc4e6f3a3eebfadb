#pragma once
// The memory module's model: the memory sample of YRSystemInfo as modelData,
// and, when the controller asks for it, the five user processes holding the
// most memory ("topMemProcess"), republished with the sample.
#include "common/modules/VKMGenericModuleModel.h"

#include <QVariantList>
#include <atomic>

class VKMModuleModelMEM : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  VKMModuleModelMEM() = default;

  // Publishes a fresh sample.
  void updateModel() override;
  // Adds the top five to the current sample; skipped while a list is being built.
  void updateTopProcess() override;
  // The user's top-level processes by their memory and their children's,
  // largest first, at most five.
  QVariantList top5MemoryProcesses();

  bool isDataUpdating() const { return isDataUpdating_.load(); }

 private:
  std::atomic<bool> isDataUpdating_{false};
};
