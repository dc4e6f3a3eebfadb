/*
 * Keeps one driver connection for the process and turns switching modes into sequences of feature
 * writes. switcherOpen stores the handle together with its port, and feature reads and writes work
 * on a copy of that pair, so the mutex is not held during a driver call. The queries combine
 * feature reads with the machine model from GSGPU.
 */
#include "modules/cpu/GSMux.h"

#include "modules/cpu/GSGPU.h"
#include "modules/cpu/GSGraphicsControlPort.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// Driver methods and features.
enum Selector : quint32 { kOpen = 0, kClose = 1, kSetFeature = 2, kGetFeature = 3 };
enum Feature : quint64 {
  kForceSwitchPrepare = 0,
  kDynamicPrepare = 1,
  kSwitchNow = 2,
  kDynamicSwitching = 4,
  kSwitchPolicy = 5,
  kIntegratedActive = 7,
};

std::mutex gMutex;
quint32 gConnection = 0;
std::shared_ptr<GSGraphicsControlPort> gPort;  // the port the connection belongs to

// Copies both values under one lock, so a handle is never paired with another port. The shared
// pointer keeps the port alive during the call that follows, but a close on another thread can
// still end the connection meanwhile.
bool connection(std::shared_ptr<GSGraphicsControlPort>* port, quint32* handle) {
  std::lock_guard lock(gMutex);
  if (gConnection == 0 || !gPort) return false;
  *port = gPort;
  *handle = gConnection;
  return true;
}

}  // namespace

bool GSMux::switcherOpen() {
  std::shared_ptr<GSGraphicsControlPort> port = GSGraphicsControlPort::shared();
  if (!port) return false;
  const quint32 handle = port->openConnection();
  if (handle == 0) return false;
  if (!port->callScalarMethod(handle, kOpen, {}, nullptr)) {
    port->closeConnection(handle);
    return false;
  }
  // Stored only after the driver accepted the open call, so a failed attempt leaves the previous
  // state untouched.
  std::lock_guard lock(gMutex);
  gConnection = handle;
  gPort = port;
  return true;
}

void GSMux::switcherClose() {
  std::shared_ptr<GSGraphicsControlPort> port;
  quint32 handle = 0;
  {
    std::lock_guard lock(gMutex);
    if (gConnection == 0 || !gPort) return;
    // Taking both values out under the lock means that of two simultaneous closes only one reaches
    // the driver.
    port = std::exchange(gPort, nullptr);
    handle = std::exchange(gConnection, 0);
  }
  port->callScalarMethod(handle, kClose, {}, nullptr);
  port->closeConnection(handle);
}

bool GSMux::isOpen() {
  std::lock_guard lock(gMutex);
  return gConnection != 0;
}

bool GSMux::setFeature(quint64 feature, quint64 value) {
  std::shared_ptr<GSGraphicsControlPort> port;
  quint32 handle = 0;
  if (!connection(&port, &handle)) return false;
  return port->callScalarMethod(handle, kSetFeature, {1, feature, value}, nullptr);
}

bool GSMux::getFeature(quint64 feature, quint64* value) {
  std::shared_ptr<GSGraphicsControlPort> port;
  quint32 handle = 0;
  if (!connection(&port, &handle)) return false;
  return port->callScalarMethod(handle, kGetFeature, {1, feature}, value);
}

bool GSMux::setMode(int mode) {
  std::shared_ptr<GSGraphicsControlPort> port;
  quint32 handle = 0;
  if (!connection(&port, &handle)) return false;
  if (mode == ModeIntegrated || mode == ModeDiscrete) {
    setFeature(kDynamicSwitching, 0);
    if (!GSGPU::is2010MacBookPro()) {
      setFeature(kForceSwitchPrepare, 1);
      setFeature(kSwitchPolicy, 2);
    }
    // The active card is read after this wait, once the driver has had time to take in the policy
    // change.
    port->waitSeconds(1.0);
    const bool integrated = isUsingIntegratedGPU();
    // The request is the same for both cards, so it is sent only when the wrong one is active:
    // mode 1 with the integrated card active sends it, mode 1 with the discrete card active does
    // not.
    if ((mode == ModeIntegrated && !integrated) || (mode == ModeDiscrete && integrated)) setFeature(kSwitchNow, 0);
  } else if (mode == ModeDynamic) {
    setFeature(kDynamicPrepare, 1);
    // Replaces the policy 2 that forcing a card sets, so isUsingOldStyleSwitchPolicy no longer
    // answers true.
    setFeature(kSwitchPolicy, 0);
    setFeature(kDynamicSwitching, 1);
  }
  return true;
}

bool GSMux::isUsingIntegratedGPU() {
  quint64 v = 0;
  return getFeature(kIntegratedActive, &v) && v != 0;
}

bool GSMux::isUsingDiscreteGPU() { return !isUsingIntegratedGPU(); }

bool GSMux::isUsingDynamicSwitching() {
  quint64 v = 0;
  return getFeature(kDynamicSwitching, &v) && v != 0;
}

bool GSMux::isUsingOldStyleSwitchPolicy() {
  quint64 v = 0;
  return getFeature(kSwitchPolicy, &v) && v == 2;
}

bool GSMux::isOnIntegratedOnlyMode() {
  // The 2010 model is accepted without the policy check because setMode does not write policy 2 on
  // it.
  return isUsingIntegratedGPU() && (isUsingOldStyleSwitchPolicy() || GSGPU::is2010MacBookPro());
}

bool GSMux::isOnDiscreteOnlyMode() {
  return isUsingDiscreteGPU() && (isUsingOldStyleSwitchPolicy() || GSGPU::is2010MacBookPro());
}
