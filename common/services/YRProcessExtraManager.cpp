#include "common/services/YRProcessExtraManager.h"

#include "platform/core/Perform.h"

#include <memory>
#include <mutex>

namespace {
std::mutex gMutex;
std::shared_ptr<std::function<QObject*(const QByteArray&)>> gLookup;

QObject* extraClass() {
  std::shared_ptr<std::function<QObject*(const QByteArray&)>> lookup;
  {
    std::lock_guard lock(gMutex);
    lookup = gLookup;
  }
  return lookup && *lookup ? (*lookup)(QByteArrayLiteral("YRProcessExtra")) : nullptr;
}
}  // namespace

void YRProcessExtraManager::setClassLookup(std::function<QObject*(const QByteArray&)> lookup) {
  std::lock_guard lock(gMutex);
  gLookup = lookup ? std::make_shared<std::function<QObject*(const QByteArray&)>>(std::move(lookup)) : nullptr;
}

int YRProcessExtraManager::extraParentForPid(int pid) {
  QObject* c = extraClass();
  if (!c || !tv::responds(c, "extraParentForPid:")) return 1;
  return tv::perform(c, "extraParentForPid:", {pid}).toInt();
}

float YRProcessExtraManager::gpuFPS() {
  QObject* c = extraClass();
  if (!c || !tv::responds(c, "gpuFPS")) return 0.0f;
  return tv::perform(c, "gpuFPS").toFloat();
}

int YRProcessExtraManager::systemBlueToothState() {
  QObject* c = extraClass();
  if (!c || !tv::responds(c, "systemBlueToothState")) return -1;
  return tv::perform(c, "systemBlueToothState").toInt();
}

void YRProcessExtraManager::systemBlueToothSetState(bool state) {
  QObject* c = extraClass();
  if (c && tv::responds(c, "systemBlueToothSetState:")) tv::perform(c, "systemBlueToothSetState:", {state});
}

bool YRProcessExtraManager::isInstalled() {
  QObject* c = extraClass();
  return c && tv::responds(c, "gpuFPS");
}
