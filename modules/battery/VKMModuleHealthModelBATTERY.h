#pragma once
// The battery's maximum capacity as the system profiler reports it, on ARM
// machines only. A run is started on the main thread (a process needs its
// event loop) and never waited for; its output, standard output and error
// together, is read as it arrives and parsed as a property list when the tool
// exits. phealthValue is -1 until a run has given a figure.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QVariantMap>
#include <atomic>

class VKMModuleHealthModelBATTERY : public QObject {
  Q_OBJECT
 public:
  VKMModuleHealthModelBATTERY();
  ~VKMModuleHealthModelBATTERY() override;

  float phealthValue() const { return phealthValue_.load(); }
  void setPhealthValue(float value) { phealthValue_.store(value); }

  // Starts one profiler run for the power data and returns at once. A run
  // still going from before is ended first (its output dropped): one run at
  // most is alive.
  void updateProfilerHealthValue();
  void systemProfiler(const QString& dataType);

  // Applies one run's output: the rules for a root that is no array, an empty
  // root, a missing or empty "_items" and the battery item.
  void handleOutput(const QByteArray& output);
  // The battery item's maximum capacity in percent; -1 when it has none.
  static float health(const QVariantMap& item);
  // The number in a text such as "88%" or "88.5%": its digits and its first
  // decimal point; empty when it has no digit.
  static QString extractNumberFromText(const QString& text);

  // Whether health from the profiler can be offered: an ARM machine with the
  // tool installed (an executable at program()). Elsewhere the capacity
  // ratio is the only source, the profiler's setting is not offered and no
  // run is made.
  static bool isProfilerAvailable();
  // The tool to run (tests point it at a script); "/usr/sbin/system_profiler" by default.
  static void setProgram(const QString& path);
  static QString program();
  // Launches so far (tests).
  int launchCount() const { return launches_.load(); }

 private:
  // Ends a run and lets its QProcess go once it has ended.
  void endRun(QProcess* process);

  std::atomic<float> phealthValue_{-1.0f};
  std::atomic<int> launches_{0};
  QPointer<QProcess> running_;
};
