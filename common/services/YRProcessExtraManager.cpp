/*
 * Forwards each question to an object found by class name, checking that it responds to the method
 * before calling it, and otherwise gives a fixed answer or turns to BlueZ. The object comes from a
 * replaceable lookup or, when none is set, from the class registry.
 */
#include "common/services/YRProcessExtraManager.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Perform.h"
#include "platform/desktop/BlueZClient.h"

#include <QHash>
#include <memory>
#include <mutex>

namespace {
std::mutex gMutex;
std::shared_ptr<std::function<QObject*(const QByteArray&)>> gLookup;

// A class found in the registry answers its class methods through one
// instance made for the purpose, kept for the life of the process.
QObject* registeredClass(const QByteArray& name) {
  // An unknown name returns before the cache is touched, so a class registered later is still
  // found.
  const QMetaObject* meta = tv::ClassRegistry::classNamed(QString::fromLatin1(name));
  if (!meta) return nullptr;
  static std::mutex mutex;
  static QHash<const QMetaObject*, QObject*> objects;
  // Held across create, so that two threads cannot make two instances of one class.
  std::lock_guard lock(mutex);
  auto it = objects.constFind(meta);
  if (it != objects.constEnd()) return *it;
  QObject* object = tv::ClassRegistry::create(meta);
  objects.insert(meta, object);
  return object;
}

QObject* extraClass() {
  std::shared_ptr<std::function<QObject*(const QByteArray&)>> lookup;
  {
    std::lock_guard lock(gMutex);
    // Copying the pointer lets the lookup run outside the lock and keeps it alive if
    // setClassLookup replaces it meanwhile.
    lookup = gLookup;
  }
  const QByteArray name = QByteArrayLiteral("YRProcessExtra");
  return lookup && *lookup ? (*lookup)(name) : registeredClass(name);
}
}  // namespace

void YRProcessExtraManager::setClassLookup(std::function<QObject*(const QByteArray&)> lookup) {
  std::lock_guard lock(gMutex);
  gLookup = lookup ? std::make_shared<std::function<QObject*(const QByteArray&)>>(std::move(lookup)) : nullptr;
}

int YRProcessExtraManager::extraParentForPid(int pid) {
  QObject* c = extraClass();
  // The process tree takes a parent below 2 as none, so an answer of 1 leaves the process at the
  // top.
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
  if (c && tv::responds(c, "systemBlueToothState")) return tv::perform(c, "systemBlueToothState").toInt();
  // Without the private module, BlueZ's first adapter: its power, or no state
  // when there is no adapter to switch.
  tv::BlueZClient* bluez = tv::BlueZClient::shared();
  return bluez->hasAdapter() ? bluez->powered() : -1;
}

void YRProcessExtraManager::systemBlueToothSetState(bool state) {
  QObject* c = extraClass();
  if (c && tv::responds(c, "systemBlueToothSetState:")) {
    tv::perform(c, "systemBlueToothSetState:", {state});
    // Without this return BlueZ's adapter would be switched as well.
    return;
  }
  tv::BlueZClient::shared()->setPowered(state);
}

bool YRProcessExtraManager::isInstalled() {
  QObject* c = extraClass();
  // gpuFPS stands for the whole class: one that offers only the Bluetooth methods does not count
  // as installed.
  return c && tv::responds(c, "gpuFPS");
}
