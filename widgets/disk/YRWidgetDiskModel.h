#pragma once
// The disk widget's model: the disk module's volumes in the module's order, the
// figures of the volume chosen for the menu bar, and whether the circle shows
// that volume's used share or its free share.
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

// One volume. Every field is absent when its key is missing or of another kind.
struct YRWidgetDiskData {
  std::optional<QString> name;
  std::optional<QString> path;
  std::optional<QString> volume;  // the volume UUID
  std::optional<double> total;    // bytes
  std::optional<double> free;     // bytes
  std::optional<qint64> ejectable;
  std::optional<QString> devicePath;

  bool operator==(const YRWidgetDiskData&) const = default;
  // "120.5 GB of 500.3 GB"; "-" when either figure is absent.
  QString capacityText() const;
  // The free figure alone, "-" when absent (the small list's value).
  QString freeText() const;
  // The used share the row's bar shows: 0 without both figures or with a
  // capacity of 0.
  double barFraction() const;
};
size_t qHash(const YRWidgetDiskData& d, size_t seed = 0) noexcept;

// The volume chosen for the menu bar.
struct YRWidgetSelectedDiskData {
  std::optional<double> selectedBusy;     // used bytes; carried, not shown
  std::optional<double> selectedFree;     // bytes
  std::optional<double> selectedStorage;  // capacity, bytes
  // Yes: the circle shows the used share; no: the free share. Absent only
  // before the first refresh.
  std::optional<bool> displayShowUsed;

  bool operator==(const YRWidgetSelectedDiskData&) const = default;
  QString capacityText() const;
  // The share the ring shows: used (displayShowUsed yes or absent) or free
  // (no); a full ring when a figure is missing or the capacity is 0.
  double ringFraction() const;
  // The ring's share as "42%"; "-" when a figure is missing, the capacity is 0
  // or the share is exactly 100 %.
  QString percentText() const;
};
size_t qHash(const YRWidgetSelectedDiskData& d, size_t seed = 0) noexcept;

class YRWidgetDiskModel : public YRCommonWidget {
 public:
  explicit YRWidgetDiskModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}
  // Nothing to read before the module's first refresh: the shared model's
  // updateData follows.
  void init() override {}
  void updateData() override;

  static YRWidgetDiskData diskDataFromDictionary(const std::optional<QVariantMap>& dictionary);
  // "menuBarDisplay" as a choice of the used share: yes only for exactly 1
  // (or true); 0, 2 (free with purgeable space), other kinds and a missing
  // setting mean the free share.
  static bool displayShowUsedFor(const QVariant& menuBarDisplay);
  // The module's setting as it is now (the circle's colours read it when drawn).
  bool displayShowUsedSetting() const;

  std::vector<YRWidgetDiskData> data;
  YRWidgetSelectedDiskData selectedData;
};
