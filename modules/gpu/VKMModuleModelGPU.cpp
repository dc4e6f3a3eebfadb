#include "modules/gpu/VKMModuleModelGPU.h"

#include "common/services/YRProcessExtraManager.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "platform/bundle/ClassRegistry.h"

#include <cmath>

TV_REGISTER_CLASS(VKMModuleModelGPU)

void VKMModuleModelGPU::init() {
  VKMGenericModuleModel::init();
  gpuInfo = std::make_unique<YRGPUInfo>();
}

QString VKMModuleModelGPU::selectedGPUForMenuBar() const {
  QMutexLocker lock(&selectedMutex_);
  return selectedGPUForMenuBar_;
}

void VKMModuleModelGPU::setSelectedGPUForMenuBar(const QString& key) {
  QMutexLocker lock(&selectedMutex_);
  selectedGPUForMenuBar_ = key;
}

double VKMModuleModelGPU::roundedFPS(float fps) {
  return std::isfinite(fps) ? std::round(static_cast<double>(fps)) : 0.0;
}

QVariantMap VKMModuleModelGPU::modelDataFor(const QVariantMap& gpus, const QString& selected,
                                           std::optional<float> fps) {
  QVariantMap data;
  data.insert(gpu::kGpus, gpus);
  const QVariant first = gpus.isEmpty() ? QVariant() : gpus.constBegin().value();
  if (!selected.isEmpty()) {
    // A choice that is no longer in the table falls back to the first GPU.
    const auto it = gpus.constFind(selected);
    if (it != gpus.constEnd())
      data.insert(gpu::kSelectedGpu, it.value());
    else
      data.insert(gpu::kSelectedGpu, first.isValid() ? first : QVariant(QVariantMap()));
  } else if (first.isValid()) {
    data.insert(gpu::kSelectedGpu, first);
  }
  if (fps) data.insert(gpu::kFps, roundedFPS(*fps));
  return data;
}

void VKMModuleModelGPU::updateModel() {
  bool idle = false;
  if (!isDataUpdating_.compare_exchange_strong(idle, true)) return;
  // The table is a value: the copy published here keeps what this update saw
  // while the sampler's next update changes its own.
  const QVariantMap gpus = gpuInfo ? gpuInfo->gpuCoresInformation() : QVariantMap();
  // Only the private module measures the frame rate; without it there is none.
  const std::optional<float> fps =
      YRProcessExtraManager::isInstalled() ? std::optional<float>(YRProcessExtraManager::gpuFPS()) : std::nullopt;
  setModelData(modelDataFor(gpus, selectedGPUForMenuBar(), fps));
  isDataUpdating_.store(false);
}
