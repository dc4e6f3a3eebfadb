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
  sensorsReply_ = false;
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
  if (!state_->busy.compare_exchange_strong(idle, true)) return;

  const quint64 generation = ++state_->generation;
  if (analyzeServiceConnection_) {
    analyzeServiceConnection_->invalidate();
    analyzeServiceConnection_.reset();
  }
  auto conn = connection();
  analyzeServiceConnection_ = conn;
  conn->resume();

  // The request may outlive the client (a helper that stalls keeps it waiting
  // for the whole timeout): it holds the shared state and the connection, and
  // reaches the client only from the main queue, where the guard is sound.
  const Self self(this);
  const auto state = state_;
  const double timeout = requestTimeout_;
  std::weak_ptr<tv::ipc::Connection> weakConn = conn;
  tv::dispatch::globalAsync(
      [self, state, weakConn, generation, timeout] {
        auto proxy = weakConn.lock();
        if (!proxy) return;
        if (!askBT(state, self, proxy, generation, timeout)) return;
        askSensors(state, self, proxy, generation, timeout);
      },
      tv::dispatch::Priority::High);
}

std::shared_ptr<tv::ipc::Connection> VKMXPCRequesterObject::connection() {
  auto conn = std::make_shared<tv::ipc::Connection>(VKMHelperObject::helperSocketPath());
  const auto state = state_;
  const quint64 generation = state_->generation;
  auto idle = [state, generation] { finish(*state, generation); };
  conn->setInvalidationHandler(idle);
  conn->setInterruptionHandler(idle);
  return conn;
}

void VKMXPCRequesterObject::finish(RequestState& state, quint64 generation) {
  // A handler of an older connection must not end the current request.
  if (state.generation == generation) state.busy = false;
}

bool VKMXPCRequesterObject::updateBT(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation) {
  return askBT(state_, Self(this), proxy, generation, requestTimeout_);
}

bool VKMXPCRequesterObject::updateSensors(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation) {
  return askSensors(state_, Self(this), proxy, generation, requestTimeout_);
}

bool VKMXPCRequesterObject::askBT(const std::shared_ptr<RequestState>& state, const Self& self,
                                  const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation,
                                  double timeout) {
  QVariant reply;
  if (!proxy->send(QStringLiteral("getBTDataWithReply:"), timeout, &reply, nullptr)) {
    failed(state, self, proxy, generation);
    return false;
  }
  tv::dispatch::mainAsync([self, dico = reply.toMap()] {
    if (self) self->bt_ = dico;
  });
  return true;
}

bool VKMXPCRequesterObject::askSensors(const std::shared_ptr<RequestState>& state, const Self& self,
                                       const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation,
                                       double timeout) {
  QVariant reply;
  if (!proxy->send(QStringLiteral("getModelDatawithReply:"), timeout, &reply, nullptr)) {
    failed(state, self, proxy, generation);
    return false;
  }
  tv::dispatch::mainAsync([self, dico = reply.toMap()] {
    if (!self) return;
    self->updateFans(dico);
    self->updateTemp(dico);
    self->sensorsReply_ = true;
  });
  proxy->invalidate();
  finish(*state, generation);
  return true;
}

void VKMXPCRequesterObject::failed(const std::shared_ptr<RequestState>& state, const Self& self,
                                   const std::shared_ptr<tv::ipc::Connection>& conn, quint64 generation) {
  // A helper that is gone, refuses us or does not answer in time: no readings.
  tv::dispatch::mainAsync([self] {
    if (self) self->resetDictionaries();
  });
  conn->invalidate();
  finish(*state, generation);
}

void VKMXPCRequesterObject::updateFans(const QVariantMap& dico) { fans_ = entriesOfType(dico, QStringLiteral("fans")); }

void VKMXPCRequesterObject::updateTemp(const QVariantMap& dico) {
  temperature_ = entriesOfType(dico, QStringLiteral("temperature"));
}
