#pragma once
// The shared client of the sensor helper: asks for the sensor and Bluetooth
// dictionaries at most once a second, one request at a time, and keeps the
// last answers for the modules. Requests leave from a global queue; replies
// are stored on the main queue. Every request has a timeout, so a helper that
// hangs delays the readings instead of stopping them for good.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <atomic>
#include <memory>

namespace tv::ipc {
class Connection;
}

class VKMXPCRequesterObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isUpdating READ isUpdating WRITE setIsUpdating)
  // Each dictionary is invalid (nil) until the first result or reset.
  Q_PROPERTY(QVariant xpcSystemProfileBlueToothDictionary READ xpcSystemProfileBlueToothDictionary WRITE
                 setXpcSystemProfileBlueToothDictionary)
  Q_PROPERTY(QVariant sensorsFansDictionary READ sensorsFansDictionary WRITE setSensorsFansDictionary)
  Q_PROPERTY(QVariant sensorsTemperatureDictionary READ sensorsTemperatureDictionary WRITE
                 setSensorsTemperatureDictionary)
 public:
  static VKMXPCRequesterObject* shared();
  VKMXPCRequesterObject(QObject* parent = nullptr);  // init
  ~VKMXPCRequesterObject() override;

  Q_INVOKABLE void updateData();
  // A new connection to the helper with its handlers set, not yet resumed.
  std::shared_ptr<tv::ipc::Connection> connection();
  // The two requests of one refresh, on the request's queue; false when the
  // message failed (the error path has then run).
  bool updateBT(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation);
  bool updateSensors(const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation);
  void updateFans(const QVariantMap& dico);
  void updateTemp(const QVariantMap& dico);
  // Whether the helper answered the last sensor request: false before its
  // first answer and after a request failed or found it missing, so empty
  // dictionaries of an answer tell "no sensors" from "no answer".
  bool hasSensorsReply() const { return sensorsReply_; }
  // Whether the helper's last answer held none of `entries`, one of the
  // dictionaries kept from it.
  bool answeredWithNone(const QVariant& entries) const { return sensorsReply_ && entries.toMap().isEmpty(); }

  double lastRequest() const { return lastRequest_; }
  bool isUpdating() const { return state_->busy; }
  void setIsUpdating(bool value) { state_->busy = value; }
  std::shared_ptr<tv::ipc::Connection> analyzeServiceConnection() const { return analyzeServiceConnection_; }
  QVariant xpcSystemProfileBlueToothDictionary() const { return bt_; }
  void setXpcSystemProfileBlueToothDictionary(const QVariant& v) { bt_ = v; }
  QVariant sensorsFansDictionary() const { return fans_; }
  void setSensorsFansDictionary(const QVariant& v) { fans_ = v; }
  QVariant sensorsTemperatureDictionary() const { return temperature_; }
  void setSensorsTemperatureDictionary(const QVariant& v) { temperature_ = v; }

  // How long one request may wait for the helper's answer (seconds).
  double requestTimeout() const { return requestTimeout_; }
  void setRequestTimeout(double seconds) { requestTimeout_ = seconds; }

 private:
  // What a request on the global queue may touch after the client is gone:
  // the client itself is reached only through the main queue.
  struct RequestState {
    std::atomic<bool> busy{false};
    // Which request is current: handlers of an older connection leave the flag alone.
    std::atomic<quint64> generation{0};
  };
  using Self = QPointer<VKMXPCRequesterObject>;

  static bool askBT(const std::shared_ptr<RequestState>& state, const Self& self,
                    const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation, double timeout);
  static bool askSensors(const std::shared_ptr<RequestState>& state, const Self& self,
                         const std::shared_ptr<tv::ipc::Connection>& proxy, quint64 generation, double timeout);
  static void failed(const std::shared_ptr<RequestState>& state, const Self& self,
                     const std::shared_ptr<tv::ipc::Connection>& conn, quint64 generation);
  static void finish(RequestState& state, quint64 generation);
  void resetDictionaries();

  double lastRequest_ = 0;
  std::shared_ptr<RequestState> state_ = std::make_shared<RequestState>();
  std::shared_ptr<tv::ipc::Connection> analyzeServiceConnection_;
  QVariant bt_, fans_, temperature_;
  bool sensorsReply_ = false;
  double requestTimeout_ = 3.0;
};
