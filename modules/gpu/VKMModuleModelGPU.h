#pragma once
// The GPU module's model: on every refresh it publishes the GPU table
// ("gpus"), the entry of the GPU the menu bar follows ("selectedGpu") and the
// display's frame rate ("fps", left out while the private module that measures
// it is absent).
#include "common/modules/VKMGenericModuleModel.h"
#include "common/services/YRGPUInfo.h"

#include <QMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class VKMModuleModelGPU : public VKMGenericModuleModel {
  Q_OBJECT
  Q_PROPERTY(QString selectedGPUForMenuBar READ selectedGPUForMenuBar WRITE setSelectedGPUForMenuBar)
 public:
  VKMModuleModelGPU() = default;

  // The base, then the GPU sampler.
  void init() override;
  // Skipped while a previous update still runs.
  void updateModel() override;

  // Written on the main queue through the binding, read on the refresh queue.
  QString selectedGPUForMenuBar() const;
  void setSelectedGPUForMenuBar(const QString& key);

  // The dictionary one update publishes, from the table, the chosen key
  // (empty: none chosen) and the frame rate (none: not measured).
  static QVariantMap modelDataFor(const QVariantMap& gpus, const QString& selected, std::optional<float> fps);
  // Whole frames, halves away from zero; 0 for a rate that is no number.
  static double roundedFPS(float fps);

  std::unique_ptr<YRGPUInfo> gpuInfo;

 private:
  mutable QMutex selectedMutex_;
  QString selectedGPUForMenuBar_;
  std::atomic<bool> isDataUpdating_{false};
};
