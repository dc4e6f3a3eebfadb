/*
 * Tells a delegate which graphics card is in use: 0 when GSMux reports the integrated one,
 * otherwise 1. Activation registers with GSGPU, then queues a job that applies the mode chosen
 * from the arguments and sends a first report. Reports pass through reportLocked with the mutex of
 * the shared Link held; the queued job keeps that Link alive, so it can run after the object is
 * gone.
 */
#include "modules/cpu/GFXObject.h"

#include "modules/cpu/GSGPU.h"
#include "modules/cpu/GSMux.h"
#include "platform/core/Perform.h"
#include "platform/core/SerialQueue.h"

#include <QCoreApplication>
#include <mutex>
#include <optional>

namespace {
std::mutex gArgumentsMutex;
std::optional<QStringList> gArguments;

// A list given to setArguments wins even when it is empty; otherwise the process's own arguments
// are used.
QStringList arguments() {
  std::lock_guard lock(gArgumentsMutex);
  if (gArguments) return *gArguments;
  return QCoreApplication::arguments();
}
}  // namespace

GFXObject::GFXObject(QObject* parent)
    : QObject(parent), isDualGPUCard_(GSMux::switcherOpen()), link_(std::make_shared<Link>()) {
  link_->object = this;
}

GFXObject::~GFXObject() {
  // Unregistering waits for a display-change report under way.
  deActivateGPUMonitoring();
  // A queued job that takes the mutex after this finds no object and reports nothing.
  std::lock_guard lock(link_->mutex);
  link_->object = nullptr;
  delegate_ = nullptr;
}

QObject* GFXObject::delegate() const {
  std::lock_guard lock(link_->mutex);
  return delegate_;
}

void GFXObject::setDelegate(QObject* delegate) {
  std::lock_guard lock(link_->mutex);
  delegate_ = delegate;
}

void GFXObject::setArguments(const QStringList& list) {
  std::lock_guard lock(gArgumentsMutex);
  gArguments = list;
}

// The first match in this order wins, whatever the order on the command line. -1 tells the caller
// to leave the mode alone.
int GFXObject::modeForArguments(const QStringList& args) {
  if (args.contains(QStringLiteral("--discrete"))) return GSMux::ModeDiscrete;
  if (args.contains(QStringLiteral("--integrated"))) return GSMux::ModeIntegrated;
  if (args.contains(QStringLiteral("--dynamic"))) return GSMux::ModeDynamic;
  return GSGPU::isLegacyMachine() ? -1 : GSMux::ModeDynamic;
}

void GFXObject::activateGPUMonitoring() {
  if (isMonitoring_.load()) return;
  const QStringList args = arguments();
  GSGPU::registerForGPUChangeNotifications(this);
  // Must be set before the job is queued, since reportLocked drops reports while it is false.
  isMonitoring_.store(true);
  if (tv::SerialQueue* queue = GSGPU::queue()) {
    queue->async([link = link_, args] {
      const int mode = modeForArguments(args);
      if (mode >= 0) GSMux::setMode(mode);
      const int card = GSMux::isUsingIntegratedGPU() ? 0 : 1;
      std::lock_guard lock(link->mutex);
      if (link->object) link->object->reportLocked(card);
    });
  }
}

void GFXObject::deActivateGPUMonitoring() {
  if (!isMonitoring_.load()) return;
  GSGPU::unRegisterForGPUChangeNotifications();
  isMonitoring_.store(false);
}

void GFXObject::forceCurrentStateUpdateToDelegate() { updateGPUState(GSMux::isUsingIntegratedGPU() ? 0 : 1); }

void GFXObject::GPUDidChangeTo(int value) { updateGPUState(value); }

void GFXObject::updateGPUState(int value) {
  std::lock_guard lock(link_->mutex);
  reportLocked(value);
}

void GFXObject::reportLocked(int value) {
  if (!isMonitoring_.load()) return;
  if (QObject* d = delegate_.data()) tv::perform(d, "GPUCardTypeIs:", {QVariant(value)});
}
