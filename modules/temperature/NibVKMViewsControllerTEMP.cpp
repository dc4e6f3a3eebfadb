// The nib of VKMViewsControllerTEMP: the menu-bar view, the two panels, the settings
// pane with its controls, the alerts pane, the helper prompt, the colour
// object and the panels' history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "common/services/VKMHelperMissing.h"
#include "modules/temperature/VKMButtonTEMP.h"
#include "modules/temperature/VKMMatrixTEMP.h"
#include "modules/temperature/VKMPopUpButtonTEMP.h"
#include "modules/temperature/VKMPreferenceNotificationviewTEMP.h"
#include "modules/temperature/VKMPreferencesModuleviewTEMP.h"
#include "modules/temperature/VKMSensorsCombinedView.h"
#include "modules/temperature/VKMStatusbarCompactviewTEMP.h"
#include "modules/temperature/VKMStatusbarExpandedviewTEMP.h"
#include "modules/temperature/VKMStatusbarviewTEMP.h"
#include "modules/temperature/VKMTextFieldTEMP.h"
#include "modules/temperature/VKMViewsControllerTEMP.h"
#include "platform/bundle/Nib.h"

namespace {

using namespace vkm::pane;

// The settings pane; its controls call the owner's actions when the user
// changes them (not when the owner sets them).
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewTEMP* pane, VKMViewsControllerTEMP* owner) {
  const double top = pane->frame().height();
  auto label = [&](const char* text, double y) {
    caption<VKMTextFieldTEMP>(nib, pane, QString::fromLatin1(text), QRectF(20, top - y, 190, 18));
  };
  label("Sensor in the menu bar:", 36);
  auto* sensors = nib.make<VKMPopUpButtonTEMP>(pane);
  sensors->setFrame(QRectF(210, top - 38, 210, 22));
  label("Menu bar:", 64);
  auto* text = radioColumn<VKMMatrixTEMP>(nib, pane, QRectF(210, top - 102, 210, 38),
                                          {QStringLiteral("Show temperature"), QStringLiteral("Hide temperature")});
  text->selectCellAtRow(0);
  auto* name =
      checkBox<VKMButtonTEMP>(nib, pane, QStringLiteral("Show module name"), QRectF(210, top - 128, 210, 18), 1);
  auto* gauge = checkBox<VKMButtonTEMP>(nib, pane, QStringLiteral("Show gauge"), QRectF(210, top - 152, 210, 18), 1);
  label("Gauge:", 178);
  auto* gaugeType = taggedPopUp<VKMPopUpButtonTEMP>(
      nib, pane, QRectF(210, top - 180, 160, 22),
      {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie chart"), 1}, {QStringLiteral("Circular chart"), 2}});
  vkm::selectItemWithTag(gaugeType, 1);
  label("Unit:", 206);
  auto* unit = radioColumn<VKMMatrixTEMP>(nib, pane, QRectF(210, top - 244, 210, 38),
                                          {QStringLiteral("Celsius"), QStringLiteral("Fahrenheit")});
  unit->selectCellAtRow(0);
  auto* graph = checkBox<VKMButtonTEMP>(nib, pane, QStringLiteral("Show graph"), QRectF(210, top - 270, 210, 18), 0);
  label("Sensors without scrolling:", 294);
  auto* rows = taggedPopUp<VKMPopUpButtonTEMP>(nib, pane, QRectF(210, top - 296, 160, 22),
                                               {{QStringLiteral("All"), 0},
                                                {QStringLiteral("4"), 5},
                                                {QStringLiteral("8"), 6},
                                                {QStringLiteral("16"), 1},
                                                {QStringLiteral("32"), 2},
                                                {QStringLiteral("48"), 3},
                                                {QStringLiteral("64"), 4}});
  if (!owner) return;
  owner->takeSharedControls({sensors, text, name, gauge, gaugeType, graph});
  owner->matrixTemperatureButton = unit;
  owner->popBtnMaxOfNumberSensors = rows;
  onUserChange(unit, owner, &VKMViewsControllerTEMP::actionMatrixButtonTemperature);
  onUserChange(rows, owner, &VKMViewsControllerTEMP::actionChangeMaxNumberOfSensors);
}

void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsControllerTEMP> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphArrays>();
  auto* root = loading.make<VKMSensorsCombinedView>();
  nib.menuBar(loading.make<VKMStatusbarviewTEMP>())->buildContent(loading, colors);
  // The expanded panel goes to its own outlet, so the panels are handed over here.
  const auto [compact, expanded] =
      vkm::nib::panels<VKMStatusbarCompactviewTEMP, VKMStatusbarExpandedviewTEMP>(loading, nullptr, colors, history);
  auto* preferences = loading.make<VKMPreferencesModuleviewTEMP>();
  buildPreferences(loading, preferences, nib.owner);
  nib.helperMissing<VKMHelperMissing>();
  nib.handOverPanes(preferences, nib.alerts<VKMPreferenceNotificationviewTEMP>(), root);
  if (!nib.owner) return;
  nib.owner->setStatusbarcompactview(compact);
  nib.owner->setStatusbarExpandedViewXCODEFBUG(expanded);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerTEMP", build)
