#pragma once
// The memory widget's model: the module's figures and the display style of the
// module's settings, refilled from the bridge on every refresh.
#include "widgets/memory/YRWidgetMemData.h"
#include "widgets/memory/YRWidgetMemStyleLabels.h"
#include "widgets/shared/YRCommonWidget.h"

#include <QString>
#include <QVariant>
#include <array>

class YRWidgetMemModel : public YRCommonWidget {
 public:
  explicit YRWidgetMemModel(std::unique_ptr<YRCommonWidgetObjc> bridge = nullptr)
      : YRCommonWidget(std::move(bridge)) {}

  void init() override;
  void updateData() override;

  // The old-school style: the setting `oldSchoolNewSchool` is the number 1.
  static bool isOldSchool(const QVariant& setting);

  YRWidgetMemData data;
  YRWidgetMemStyleLabels dataLabel;
};

// One row of the regular widget: a title (a key of the extension's string
// table) and its value text.
struct YRWidgetMemRow {
  QString title;
  QString value;
  bool operator==(const YRWidgetMemRow&) const = default;
};

// The five rows: titles by `dataLabel`, values by `data.type`; sizes through
// the shared byte formatter, the pressure as a percentage, "-" for an absent
// figure and for a pressure the module failed to read.
std::array<YRWidgetMemRow, 5> YRWidgetMemRows(const YRWidgetMemModel& model);
// The pressure as the circle shows it ("-" when absent or failed).
QString YRWidgetMemPressureText(const YRWidgetMemData& data);
// The ring's share: the pressure over 100, 0 when absent or failed.
double YRWidgetMemPressureFraction(const YRWidgetMemData& data);
