#pragma once
// The Bluetooth circle widget: an intent configuration whose entries carry the
// instance's stored SelectBluetoothDevicesIntent (a new one without choice when
// nothing is stored, and in the placeholder); small and medium rings.
#include "platform/gui/DeclarativeUI.h"
#include "platform/widgetkit/WidgetKit.h"
#include "widgets/bluetooth/intent/SelectBluetoothDevicesIntent.h"
#include "widgets/shared/ProviderWithIntent.h"
#include "widgets/shared/YRWidgetKinds.h"

class YRWidgetBtModel;

class VKM_BT_Widget_Circle : public tv::IntentConfiguration<ProviderWithIntent<SelectBluetoothDevicesIntent>> {
 public:
  VKM_BT_Widget_Circle(const YRWidgetKinds& kinds, YRWidgetBtModel* model);

  // The intent stored for the process's widget instance.
  static SelectBluetoothDevicesIntent storedIntent(const QString& kind);
};

// YRWidgetCircleView of this extension: small and medium circles, nothing
// for another family.
tv::ui::View YRWidgetBtCircleView(const YRWidgetBtModel& model, const std::optional<SelectBluetoothDevicesIntent>& configuration,
                                  tv::WidgetFamily family);
