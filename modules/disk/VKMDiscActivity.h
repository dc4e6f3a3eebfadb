#pragma once
// The read and write counters of every whole disk, from /proc/diskstats
// (under tv::paths::procRoot()), and whether the total moved since the last
// pass. One record per whole disk, keyed by the disk model's device path
// followed by "/IOBlockStorageDriver", so a volume finds its disk's record;
// "allDrives" sums the disks that sit on no other device and are not memory.
// A pass reads the file once into a kept buffer and allocates nothing once
// the devices are known; the dictionary is built only when asked for.
// Used on the main thread.
#include "common/services/YRProcRead.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class VKMDiscActivity {
 public:
  struct Counters {
    quint64 readBytes = 0;
    quint64 writeBytes = 0;
    quint64 readOperations = 0;
    quint64 writeOperations = 0;
  };

  // None when the counters cannot be read now.
  static std::unique_ptr<VKMDiscActivity> create();

  // One pass: bit 0 the total read counter moved, bit 1 the write counter.
  // A failed read reports nothing and keeps the previous counters.
  int diskIOActivity();
  // Every whole disk's record and "allDrives", as of the last pass.
  QVariantMap activityDisks();
  // 0 compare bytes, 1 operations; any other value reports no change.
  qint64 activityDataType() const { return activityDataType_; }
  void setActivityDataType(qint64 type) { activityDataType_ = type; }
  const Counters& allDrives() const { return total_; }

  static QVariantMap record(const Counters& c);

 private:
  VKMDiscActivity() = default;
  bool read();
  struct Device {
    QString key;         // empty for a partition: it has no record of its own
    bool counted = false;  // part of "allDrives"
    bool seen = false;
    Counters counters;
  };
  Device& deviceNamed(std::string_view name);
  // By kernel name, looked up with the line's own view (no copy).
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  std::string path_;
  QString sysRoot_;
  yrread::Buffer buffer_{8192};
  std::unordered_map<std::string, Device, NameHash, std::equal_to<>> devices_;
  Counters total_;
  quint64 previousTotalRead_ = 0;
  quint64 previousTotalWrite_ = 0;
  qint64 activityDataType_ = 0;
  QVariantMap activityDisks_;
  bool dictionaryStale_ = true;
};
