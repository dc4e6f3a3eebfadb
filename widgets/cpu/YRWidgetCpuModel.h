#pragma once
// The CPU widget's model: the CPU module's uptime, load averages and counts as
// typed fields, and the texts the views show.
#include "common/kit/YRFormat.h"
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariantMap>
#include <optional>

struct YRWidgetCpuData {
  std::optional<double> loadAverage0;  // over 1 minute
  std::optional<double> loadAverage1;  // over 5 minutes
  std::optional<double> loadAverage2;  // over 15 minutes
  std::optional<double> tasksCount;
  std::optional<double> threadsCount;
  std::optional<YRDateComponents> upTime;

  // Reads the six keys of the CPU module's data; a missing or mistyped key
  // leaves its field empty, an empty dictionary every field.
  static YRWidgetCpuData fromModelData(const QVariantMap& modelData);

  // "1.52 0.98 0.75": the three averages with two decimals ("-" for a missing
  // one), always with a decimal point.
  QString loadAverageText() const;
  QString upTimeText() const;   // the shared uptime text, "-" without one
  QString threadsText() const;  // a whole number, "-" without one
  QString tasksText() const;
};

class YRWidgetCpuModel : public YRCommonWidget {
 public:
  explicit YRWidgetCpuModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}
  void init() override { data = YRWidgetCpuData(); }
  void updateData() override;

  YRWidgetCpuData data;
};
