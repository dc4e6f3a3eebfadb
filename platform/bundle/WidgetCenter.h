#pragma once
// The widget centre: reloads the timelines of the application's widgets, all of
// them or those of one kind. Widget extensions install the back-end that reaches
// them; until one is installed, requests are recorded (and otherwise dropped).
#include <QList>
#include <QString>
#include <mutex>

namespace tv {

class WidgetCenter {
 public:
  virtual ~WidgetCenter() = default;
  virtual void reloadAllTimelines() = 0;
  virtual void reloadTimelines(const QString& kind) = 0;

  // The process's centre: the installed back-end, else the recording one.
  static WidgetCenter& shared();
  // Installs a back-end (not owned); null restores the recording one.
  static void setShared(WidgetCenter* center);
};

// Records the last kLimit requests, in order: a host without widgets sends
// one per settings change for as long as it runs.
class RecordingWidgetCenter : public WidgetCenter {
 public:
  static constexpr qsizetype kLimit = 64;
  struct Request {
    bool all;
    QString kind;  // empty for all
    bool operator==(const Request&) const = default;
  };
  void reloadAllTimelines() override;
  void reloadTimelines(const QString& kind) override;
  QList<Request> requests() const;
  // Every request since the last clear, also those no longer kept.
  qint64 total() const;
  void clear();

  // The one the process falls back on.
  static RecordingWidgetCenter& fallback();

 private:
  mutable std::mutex mutex_;
  QList<Request> requests_;
  qint64 total_ = 0;
  void record(Request request);
};

}  // namespace tv
