#include "common/services/VKMXPCRequesterObject.h"

#include "common/services/VKMHelperObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/ipc/LocalService.h"

#include <QCoreApplication>
#include <QPointer>
#include <mutex>

namespace {
const QString kType = QStringLiteral("type");

QVariantMap entriesOfType(const QVariantMap& dico, const QString& type) {
  QVariantMap out;
  for (auto it = dico.constBegin(); it != dico.constEnd(); ++it)
    if (it.value().toMap().value(kType).toString() == type) out.insert(it.key(), it.value());
  return out;
}
}  // namespace

VKMXPCRequesterObject* VKMXPCRequesterObject::shared() {
  static std::once_flag once;
  static VKMXPCRequesterObject* instance = nullptr;
  std::call_once(once, [] {
    instance = new VKMXPCRequesterObject();
    // Replies come back through the main queue: the client lives there.
    if (QCoreApplication::instance()) instance->moveToThread(QCoreApplication::instance()->thread());
  });
  return instance;
}

VKMXPCRequesterObject::VKMXPCRequesterObject(QObject* parent)
    : QObject(parent), lastRequest_(tv::Clock::current().monotonic()) {}

VKMXPCRequesterObject::~VKMXPCRequesterObject() {
  if (analyzeServiceConnection_) analyzeServiceConnection_->invalidate();
}

void VKMXPCRequesterObject::resetDictionaries() {
  bt_ = QVariantMap();
  fans_ = QVariantMap();
  temperature_ = QVariantMap();
}

void VKMXPCRequesterObject::updateData() {
  // At most one request a second. Only a call that passes this test moves the
  // reference time, so two modules calling on every one-second tick are
  // served on every tick, not every other one.
  const double now = tv::Clock::current().monotonic();
  if (now - lastRequest_ < 1.0) return;
  lastRequest_ = now;

  if (!VKMHelperObject::isHelperUpToDate()) {
    resetDictionaries();
    return;
  }
  bool idle = false;
  if (!isUpdating_.compare_exchange_strong(idle, true)) return;

  const quint64 generation = ++generation_;
  if (analyzeServiceConnection_) {
    analyzeServiceConnection_->invalidate();
    analyzeServiceConnection_.reset();
  }
  auto conn = connection();
  analyzeServiceConnection_ = conn;
  conn->resume();

  QPointer<VKMXPCRequesterObject> self(this);
  std::weak_ptr<tv::ipc::Connection> weakConn = conn;
  tv::dispatch::globalAsync(
      [self, weakConn, generation] {
        auto proxy = weakConn.lock();
        if (!self || !proxy) return;
        if (!self->updateBT(proxy, generation)) return;
        self->updateSensors(proxy, generation);
      },
      tv::dispatch::Priority::High);
}

std::shared_ptr<tv::ipc::Connection> VKMXPCRequesterObject::connection() {
  auto conn = std::make_shared<tv::ipc::Connection>(VKMHelperObject::helperSocketPath());
  QPointer<VKMXPCRequesterObject> self(this);
  const quint64 generation = generation_;
  auto idle = [self, generation] {
    if (self) self->finish(generation);
  };
  conn->setInvalidationHandler(idle);
  conn->setInterruptionHandler(idle);
  return conn;
}

void VKMXPCRequesterObject::finish(quint64 generation) {
  // A handler of an older connection must not end the current request.
  if (generation_ == generation) isUpdating_ = false;
}

bool VKMXPCRequesterObject::updateBT(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation) {
  QVariant reply;
  if (!proxy->send(QStringLiteral("getBTDataWithReply:"), requestTimeout_, &reply, nullptr)) {
    failed(proxy, generation);
    return false;
  }
  QPointer<VKMXPCRequesterObject> self(this);
  const QVariantMap dico = reply.toMap();
  tv::dispatch::mainAsync([self, dico] {
    if (self) self->bt_ = dico;
  });
  return true;
}

bool VKMXPCRequesterObject::updateSensors(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation) {
  QVariant reply;
  if (!proxy->send(QStringLiteral("getModelDatawithReply:"), requestTimeout_, &reply, nullptr)) {
    failed(proxy, generation);
    return false;
  }
  QPointer<VKMXPCRequesterObject> self(this);
  const QVariantMap dico = reply.toMap();
  tv::dispatch::mainAsync([self, dico] {
    if (!self) return;
    self->updateFans(dico);
    self->updateTemp(dico);
  });
  proxy->invalidate();
  finish(generation);
  return true;
}

void VKMXPCRequesterObject::failed(const std::shared_ptr<tv::ipc::Connection>& conn, quint64 generation) {
  // A helper that is gone, refuses us or does not answer in time: no readings.
  QPointer<VKMXPCRequesterObject> self(this);
  tv::dispatch::mainAsync([self] {
    if (self) self->resetDictionaries();
  });
  conn->invalidate();
  finish(generation);
}

void VKMXPCRequesterObject::updateFans(const QVariantMap& dico) { fans_ = entriesOfType(dico, QStringLiteral("fans")); }

void VKMXPCRequesterObject::updateTemp(const QVariantMap& dico) {
  temperature_ = entriesOfType(dico, QStringLiteral("temperature"));
}
