#pragma once
// Adapts graphics switching to the view controller (its delegate): whether
// the machine has a switchable pair, monitoring on and off, and reports of
// the card in use (GPUCardTypeIs:, 0 integrated, 1 discrete, called by name;
// reports can come from the graphics queue).
//
// Switching monitoring on also chooses the switching mode ("--discrete",
// "--integrated" or "--dynamic" among the process's arguments, else automatic
// switching). Forcing a card waits for the driver, so the mode is set on the
// graphics queue, and the card in use is reported once that is done.
//
// Reports from the graphics queue reach this object and its delegate under a
// lock that the destructor and setDelegate take too: once the object is gone
// (or the delegate replaced) no report reaches either, and a report under way
// ends first.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

class GFXObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isDualGPUCard READ isDualGPUCard)
 public:
  // Opens the driver connection, which stays open.
  explicit GFXObject(QObject* parent = nullptr);
  ~GFXObject() override;

  bool isDualGPUCard() const { return isDualGPUCard_; }
  bool isMonitoring() const { return isMonitoring_.load(); }
  QObject* delegate() const;
  void setDelegate(QObject* delegate);

  void activateGPUMonitoring();
  void deActivateGPUMonitoring();
  void forceCurrentStateUpdateToDelegate();
  Q_INVOKABLE void GPUDidChangeTo(int value);
  void updateGPUState(int value);

  // The mode the arguments ask for: 1 discrete, 0 integrated, 2 dynamic; -1
  // to leave the mode alone (no argument, and a legacy machine).
  static int modeForArguments(const QStringList& arguments);
  // The arguments consulted; the process's own unless set (tests).
  static void setArguments(const QStringList& arguments);

 private:
  // What the graphics queue holds instead of the object itself.
  struct Link {
    std::mutex mutex;
    GFXObject* object = nullptr;
  };
  void reportLocked(int value);

  bool isDualGPUCard_ = false;
  std::atomic<bool> isMonitoring_{false};
  std::shared_ptr<Link> link_;
  QPointer<QObject> delegate_;  // under link_->mutex
};
