/*
 * Holds the process-wide port behind a mutex and creates the Linux back-end when it is first asked
 * for.
 */
#include "modules/cpu/GSGraphicsControlPort.h"

#include "modules/cpu/GSGraphicsControlLinux.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {
std::mutex gPortMutex;
std::shared_ptr<GSGraphicsControlPort> gPort;
}  // namespace

GSGraphicsControlPort::~GSGraphicsControlPort() = default;

void GSGraphicsControlPort::waitSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::shared_ptr<GSGraphicsControlPort> GSGraphicsControlPort::shared() {
  std::lock_guard lock(gPortMutex);
  if (!gPort) gPort = std::make_shared<GSGraphicsControlLinux>();
  return gPort;
}

// A caller that already holds the earlier port keeps it alive. Setting null makes the next
// shared() create a new Linux back-end.
void GSGraphicsControlPort::setShared(std::shared_ptr<GSGraphicsControlPort> port) {
  std::lock_guard lock(gPortMutex);
  gPort = std::move(port);
}
