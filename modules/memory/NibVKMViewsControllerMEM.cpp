// The nib of VKMViewsControllerMEM: the menu-bar view, the two panels, the
// settings pane and the alerts pane, one colour object for the whole file and
// the six history series the graphs draw. A widget process shows none of the
// module's views, so there it holds only the two panes.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/memory/VKMGraphArraysMEM.h"
#include "modules/memory/VKMPreferenceNotificationviewMEM.h"
#include "modules/memory/VKMPreferencesModuleviewMEM.h"
#include "modules/memory/VKMStatusbarCompactviewMEM.h"
#include "modules/memory/VKMStatusbarExpandedviewMEM.h"
#include "modules/memory/VKMStatusbarviewMEM.h"
#include "modules/memory/VKMTextFieldMEM.h"
#include "modules/memory/VKMViewsControllerMEM.h"
#include "platform/bundle/Nib.h"

namespace {

namespace pane = vkm::pane;

// The view is 80 by 22. The text sits 16 high at y 3, which leaves 3 above and below, while the
// other two parts use the full height. They span x 28 to 38 and 39 to 55, so they stay clear of
// each other and the last 25 of the width is left free.
VKMStatusbarviewMEM* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarviewMEM>();
  view->resize(80, 22);
  vkm::nib::gaugeViewParts(nib, view, colors, QRectF(0, 3, vkm::nib::kPercentTextWidth, 16), QRectF(28, 0, 10, 22), QRectF(39, 0, 16, 22));
  return view;
}

// Builds the controls from top to bottom and then ties them to the owner's outlets and actions.
// Each choice carries a numeric tag beside its title, so a title can be reworded without changing
// what the choice means to the rest of the module.
VKMPreferencesModuleviewMEM* settingsPane(tv::NibLoading& nib, VKMViewsControllerMEM* owner) {
  // This local does not hide the namespace alias of the same name: before a :: the compiler looks
  // only for namespaces and types, so pane::caption below still finds the alias.
  auto* pane = nib.make<VKMPreferencesModuleviewMEM>();
  pane->resize(420, 250);
  using Caption = VKMTextFieldMEM;
  using Matrix = VKMMatrixMEM;
  using PopUp = VKMPopUpButtonMEM;
  using Check = VKMButtonMEM;
  pane::caption<Caption>(nib, pane, QStringLiteral("Labels"), QRectF(16, 214, 150, 20));
  auto* style = pane::taggedPopUp<PopUp>(
      nib, pane, QRectF(190, 212, 180, 24),
      {{QStringLiteral("Pressure, app memory, compressed"), 0}, {QStringLiteral("Free, inactive, active"), 1}});
  pane::caption<Caption>(nib, pane, QStringLiteral("Menu bar shows"), QRectF(16, 184, 150, 20));
  // Tags 0 to 3 are the display choices that mem::percentFor and the graph's series lookup take.
  // Tag 2, for instance, is available memory in both, so a tag changed here must change there too.
  auto* display = pane::taggedRadioColumn<Matrix>(nib, pane, QRectF(16, 106, 170, 76),
                                                  {{QStringLiteral("Memory Pressure"), 0},
                                                   {QStringLiteral("Memory Used"), 1},
                                                   {QStringLiteral("Memory Available"), 2},
                                                   {QStringLiteral("Swap Used"), 3}});
  // Numbering goes on at 4, so one number identifies a choice across both columns. Tags 6 and 7
  // yield the same figures as 1 and 3.
  auto* displayOld = pane::taggedRadioColumn<Matrix>(nib, pane, QRectF(16, 106, 170, 76),
                                                     {{QStringLiteral("Free"), 4},
                                                      {QStringLiteral("Free + Inactive"), 5},
                                                      {QStringLiteral("Memory Used"), 6},
                                                      {QStringLiteral("Swap Used"), 7}});
  // Both columns occupy the same rectangle, so only one may be visible at a time; the pane starts
  // with the 0 to 3 column.
  displayOld->hide();
  pane::caption<Caption>(nib, pane, QStringLiteral("Text"), QRectF(190, 184, 150, 20));
  // These tags equal kTextPercentage, kTextBytes and kTextNone.
  auto* text = pane::taggedRadioColumn<Matrix>(
      nib, pane, QRectF(190, 124, 170, 58),
      {{QStringLiteral("Percentage"), 0}, {QStringLiteral("Bytes"), 1}, {QStringLiteral("None"), 2}});
  auto* gauge = pane::checkBox<Check>(nib, pane, QStringLiteral("Show gauge"), QRectF(16, 76, 170, 20), 0);
  auto* name = pane::checkBox<Check>(nib, pane, QStringLiteral("Show module name"), QRectF(190, 76, 200, 20), 0);
  pane::caption<Caption>(nib, pane, QStringLiteral("Gauge"), QRectF(16, 46, 150, 20));
  auto* gaugeType = pane::taggedPopUp<PopUp>(nib, pane, QRectF(190, 44, 180, 24),
                                             {{QStringLiteral("Bar"), 0},
                                              {QStringLiteral("Pie"), 1},
                                              {QStringLiteral("Ring"), 2},
                                              {QStringLiteral("Graph"), 3}});
  // Preselects Pie. The pop-up is not yet connected at this point, so the selection cannot run the
  // owner's action.
  vkm::selectItemWithTag(gaugeType, 1);
  auto* graph = pane::checkBox<Check>(nib, pane, QStringLiteral("Show history graph"), QRectF(16, 14, 250, 20), 0);

  // With no owner there are no outlets to fill, and the pane is returned complete but unconnected.
  if (!owner) return pane;
  using Owner = VKMViewsControllerMEM;
  pane::connectControl(owner, owner->popupNewSchoolOldSchool, style, &Owner::actionSelectOldSchoolNewSchool);
  // The two radio columns have separate outlets and actions; swapping them would mix up the tag
  // ranges 0 to 3 and 4 to 7.
  pane::connectControl(owner, owner->matrixButtonMenuBarDisplay, display, &Owner::actionMatrixButtonMenuBarDisplay);
  pane::connectControl(owner, owner->matrixButtonMenuBarDisplayOldSchool, displayOld,
                       &Owner::actionMatrixButtonMenuBarDisplayOldSchool);
  pane::connectControl(owner, owner->matrixButtonMenuBarText, text, &Owner::actionMatrixButtonMenuBarText);
  pane::connectControl(owner, owner->showGauge, gauge, &Owner::actionSelectShowGauge);
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->buttonShowGraph, graph, &Owner::actionButtonShowGraph);
  pane::connectControl(owner, owner->popupGaugeType, gaugeType, &Owner::actionSelectGaugeType);
  return pane;
}

void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsControllerMEM> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphArraysMEM>();
  auto* settings = settingsPane(loading, nib.owner);
  // The panes go to the owner before the check below, because a process that shows no views
  // returns there and still needs them.
  nib.handOverPanes(settings, nib.alerts<VKMPreferenceNotificationviewMEM>());
  if (!nib.showsViews()) return;
  nib.menuBar(menuBar(loading, colors));
  // The panels get the same colour object as the menu-bar view and share one history, so both draw
  // from the same samples.
  nib.panels<VKMStatusbarCompactviewMEM, VKMStatusbarExpandedviewMEM>(colors, history);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerMEM", build)
