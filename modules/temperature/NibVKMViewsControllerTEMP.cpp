// The nib of VKMViewsControllerTEMP: the menu-bar view, the two panels, the settings
// pane with its controls, the alerts pane, the helper prompt, the colour
// object and the panels' history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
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

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsControllerTEMP*>(nib.owner());
  auto* colors = nib.make<VKMColor>();
  auto* history = nib.make<VKMGraphArrays>();
  auto* root = nib.make<VKMSensorsCombinedView>();
  auto* statusbar = nib.make<VKMStatusbarviewTEMP>();
  statusbar->buildContent(nib, colors);
  auto* compact = nib.make<VKMStatusbarCompactviewTEMP>();
  compact->buildContent(colors, history);
  auto* expanded = nib.make<VKMStatusbarExpandedviewTEMP>();
  expanded->buildContent(colors, history);
  auto* preferences = nib.make<VKMPreferencesModuleviewTEMP>();
  buildPreferences(nib, preferences, owner);
  auto* helperMissing = nib.make<VKMHelperMissing>();
  auto* alerts = nib.make<VKMPreferenceNotificationviewTEMP>();
  alerts->buildContent();
  if (!owner) return;
  // The history and the colour object live as long as the view controller.
  colors->setParent(owner);
  history->setParent(owner);
  owner->grapharrayobj = history;
  owner->setView(root);
  owner->setStatusbarview(statusbar);
  owner->setStatusbarcompactview(compact);
  owner->setStatusbarExpandedViewXCODEFBUG(expanded);
  owner->setPreferencesview(preferences);
  owner->setHelperMissingView(helperMissing);
  owner->setPreferenceNotificationview(alerts);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerTEMP", build)
