// The nib of VKMViewsControllerTEMP: the menu-bar view, the two panels, the settings
// pane with its controls, the alerts pane, the helper prompt, the colour
// object and the panels' history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "common/modules/VKMSensorPaneControls.h"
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
  // The pane's height is read here once, so the pane needs its final size before this function
  // runs.
  const SensorPane<VKMTextFieldTEMP, VKMMatrixTEMP, VKMButtonTEMP, VKMPopUpButtonTEMP> sensors{nib, pane,
                                                                                               pane->frame().height()};
  // The rows below are placed by subtracting from this edge, so a larger offset means a lower row.
  // The unit matrix at top - 244 is 38 high and ends at top - 206, the same offset its label is
  // given; move the two together.
  const double top = sensors.top;
  auto controls = sensors.sharedControls(QStringLiteral("Sensor in the menu bar:"),
                                         {QStringLiteral("Show temperature"), QStringLiteral("Hide temperature")}, 102);
  sensors.label(QStringLiteral("Unit:"), 206);
  auto* unit = radioColumn<VKMMatrixTEMP>(nib, pane, QRectF(210, top - 244, 210, 38),
                                          {QStringLiteral("Celsius"), QStringLiteral("Fahrenheit")});
  // Gives the matrix a selection from the start, Celsius. It runs before the action is connected
  // below, so it can't reach the owner as a choice.
  unit->selectCellAtRow(0);
  controls.graph = checkBox<VKMButtonTEMP>(nib, pane, QStringLiteral("Show graph"), QRectF(210, top - 270, 210, 18), 0);
  sensors.label(QStringLiteral("Sensors without scrolling:"), 294);
  // The tags are identifiers and follow neither the row order nor the sensor count: "4" carries
  // tag 5, while "64" carries tag 4. Code that reads the choice must map the tag, and a new row
  // needs an unused tag.
  auto* rows = taggedPopUp<VKMPopUpButtonTEMP>(nib, pane, QRectF(210, top - 296, 160, 22),
                                               {{QStringLiteral("All"), 0},
                                                {QStringLiteral("4"), 5},
                                                {QStringLiteral("8"), 6},
                                                {QStringLiteral("16"), 1},
                                                {QStringLiteral("32"), 2},
                                                {QStringLiteral("48"), 3},
                                                {QStringLiteral("64"), 4}});
  // Without an owner the pane is still complete to look at, but no outlet is set and the two
  // actions below are not connected.
  if (!owner) return;
  // Handed over only now because `controls.graph` is filled in after sharedControls() returns; an
  // earlier call would pass the set without this graph check box.
  owner->takeSharedControls(controls);
  owner->matrixTemperatureButton = unit;
  owner->popBtnMaxOfNumberSensors = rows;
  onUserChange(unit, owner, &VKMViewsControllerTEMP::actionMatrixButtonTemperature);
  onUserChange(rows, owner, &VKMViewsControllerTEMP::actionChangeMaxNumberOfSensors);
}

// Builds the objects in order of need: the colour object and the history come first because the
// views are given them. The same history goes to both panels, so they draw from one record of past
// values.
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
  // The helper prompt and the panes are handled through `nib` either way; only these two direct
  // calls need a real owner.
  if (!nib.owner) return;
  nib.owner->setStatusbarcompactview(compact);
  nib.owner->setStatusbarExpandedViewXCODEFBUG(expanded);
}

}  // namespace

// The string ties this builder to the view controller's class name, so renaming the class means
// changing it here too.
TV_REGISTER_NIB("VKMViewsControllerTEMP", build)
