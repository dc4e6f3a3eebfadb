#pragma once
#include "common/modules/VKMGenericModuleModel.h"

#include <atomic>

// Publishes a refresh counter, the time and whether it ran on the main thread.
class VKMModuleModelDemo : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  VKMModuleModelDemo() = default;
  void updateModel() override;

 private:
  std::atomic<qint64> refreshes_{0};
};
