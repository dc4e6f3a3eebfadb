// The nib of VKMViewsControllerBATTERY: the settings pane with its controls,
// the charge history, the menu-bar view, the two panels (whose graphs draw
// the charge history) and the alerts pane. A widget process shows none of the
// module's views, so there it holds only the settings and alerts panes.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/battery/VKMPreferenceNotificationviewBATTERY.h"
#include "modules/battery/VKMPreferencesModuleviewBATTERY.h"
#include "modules/battery/VKMStatusbarCompactviewBATTERY.h"
#include "modules/battery/VKMStatusbarExpandedviewBATTERY.h"
#include "modules/battery/VKMStatusbarviewBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/Font.h"

namespace {

using namespace vkm::pane;
using Owner = VKMViewsControllerBATTERY;

// The menu-bar view: one text line, the two-line pair and the glyph; the
// view places them and sizes itself.
VKMStatusbarviewBATTERY* menuBarView(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarviewBATTERY>();
  // Through the frame, which the view sizes itself from even while hidden.
  view->setFrameSize(QSizeF(28, 22));
  const auto label = [&](const QRectF& frame, double size) {
    auto* field = nib.make<VKMTextFieldBATTERY>(frame, view);
    field->makeLabel();
    field->setFont(tv::systemFont(tv::fontWeight::Regular, size));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return field;
  };
  view->percentageTextField = label(QRectF(0, 3, 34, 16), 12);
  view->percentageTextFieldSecond = label(QRectF(0, 9, 30, 11), 9);
  view->timeRemainingTextFieldSecond = label(QRectF(0, 1, 30, 10), 8);
  view->batteryIcon = nib.make<VKMBatteryIconView>(QRectF(0, 0, 28, 22), view);
  view->colorObject = colors;
  return view;
}

VKMPreferencesModuleviewBATTERY* settingsPane(tv::NibLoading& nib, Owner* owner) {
  auto* pane = nib.make<VKMPreferencesModuleviewBATTERY>();
  pane->resize(420, 200);
  caption<VKMTextFieldBATTERY>(nib, pane, QStringLiteral("Menu bar shows"), QRectF(16, 166, 190, 20));
  auto* display = radioColumn<VKMMatrixBATTERY>(nib, pane, QRectF(16, 84, 200, 76),
                                                {QStringLiteral("Percentage"), QStringLiteral("Remaining time"),
                                                 QStringLiteral("No text"), QStringLiteral("Percentage and time")});
  vkm::selectCellWithTag(display, 0);
  auto* icon = checkBox<VKMButtonBATTERY>(nib, pane, QStringLiteral("Show battery icon"), QRectF(16, 56, 200, 20), 1);
  auto* graph =
      checkBox<VKMButtonBATTERY>(nib, pane, QStringLiteral("Show charge history graph"), QRectF(16, 26, 200, 20), 1);

  caption<VKMTextFieldBATTERY>(nib, pane, QStringLiteral("Icon"), QRectF(230, 166, 170, 20));
  auto* iconType = taggedPopUp<VKMPopUpButtonBATTERY>(
      nib, pane, QRectF(230, 140, 170, 24), {{QStringLiteral("Horizontal"), 0}, {QStringLiteral("Vertical"), 1}});
  vkm::selectItemWithTag(iconType, 0);
  caption<VKMTextFieldBATTERY>(nib, pane, QStringLiteral("Temperature"), QRectF(230, 110, 170, 20));
  auto* temperature = radioColumn<VKMMatrixBATTERY>(nib, pane, QRectF(230, 66, 170, 40),
                                                    {QStringLiteral("Celsius"), QStringLiteral("Fahrenheit")});
  // Celsius is 1 and Fahrenheit 0; neither is chosen until the settings say.
  vkm::setCellTag(temperature->cellAtRow(0, 0), 1);
  vkm::setCellTag(temperature->cellAtRow(1, 0), 0);

  auto* healthCaption =
      caption<VKMTextFieldBATTERY>(nib, pane, QStringLiteral("Health from"), QRectF(230, 42, 170, 20));
  auto* health = taggedPopUp<VKMPopUpButtonBATTERY>(
      nib, pane, QRectF(230, 14, 170, 24),
      {{QStringLiteral("Capacity ratio"), 0}, {QStringLiteral("System profiler"), 1}});
  vkm::selectItemWithTag(health, 0);

  if (!owner) return pane;
  connectControl(owner, owner->showDisplayButton, display, &Owner::actionSelectBarDisplay);
  connectControl(owner, owner->temperatureButton, temperature, &Owner::actionSelectTemperature);
  connectControl(owner, owner->showIconButton, icon, &Owner::actionSelectShowGauge);
  connectControl(owner, owner->buttonShowGraph, graph, &Owner::actionButtonShowGraph);
  connectControl(owner, owner->popupIconType, iconType, &Owner::actionSelectIconType);
  connectControl(owner, owner->healthType, health, &Owner::actionSelectHealthType);
  owner->healthLabel = healthCaption;
  return pane;
}

void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<Owner> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphBarArrays>();
  auto* settings = settingsPane(loading, nib.owner);
  nib.handOverPanes(settings, nib.alerts<VKMPreferenceNotificationviewBATTERY>());
  if (!nib.showsViews()) return;
  nib.menuBar(menuBarView(loading, colors));
  nib.panels<VKMStatusbarCompactviewBATTERY, VKMStatusbarExpandedviewBATTERY>(colors, history);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerBATTERY", build)
