// The nib of VKMViewsControllerGPU: the menu-bar view, the two panels (which
// also serve as the today views), the overview tile, the settings pane with
// its controls and the alerts pane, sharing one colour object and one history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/gpu/VKMButtonGPU.h"
#include "modules/gpu/VKMMatrixGPU.h"
#include "modules/gpu/VKMPopUpButtonGPU.h"
#include "modules/gpu/VKMPreferenceNotificationviewGPU.h"
#include "modules/gpu/VKMPreferencesModuleviewGPU.h"
#include "modules/gpu/VKMStatusbarCompactviewGPU.h"
#include "modules/gpu/VKMStatusbarExpandedviewGPU.h"
#include "modules/gpu/VKMStatusbarOverviewViewGPU.h"
#include "modules/gpu/VKMStatusbarviewGPU.h"
#include "modules/gpu/VKMTextFieldGPU.h"
#include "modules/gpu/VKMViewsControllerGPU.h"
#include "platform/bundle/Nib.h"

namespace {

namespace pane = vkm::pane;

// The second and third rectangles meet at x = 38 and end at x = 54, within the width of 60.
// Changing one width means moving its neighbour too.
void buildStatusbar(tv::NibLoading& nib, VKMStatusbarviewGPU* view, VKMColor* colors) {
  view->resize(60, 22);
  vkm::nib::gaugeViewParts(nib, view, colors, QRectF(0, 3, vkm::nib::kPercentTextWidth, 16), QRectF(28, 0, 10, 22), QRectF(38, 0, 16, 22));
}

// The settings pane; its controls call the owner's actions when the user
// changes them (not when the owner sets them).
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewGPU* pane, VKMViewsControllerGPU* owner) {
  // Rows are placed by their distance from the pane's top edge, with y growing upwards. At the
  // pane's height of 250 the first caption sits at y = 214 and the last pop-up at y = 12, so
  // another row below needs a taller pane.
  const double top = pane->frame().height();
  using Caption = VKMTextFieldGPU;
  using Check = VKMButtonGPU;
  using Matrix = VKMMatrixGPU;
  using PopUp = VKMPopUpButtonGPU;
  pane::caption<Caption>(nib, pane, QStringLiteral("Value in the menu bar:"), QRectF(20, top - 36, 190, 18));
  // The row order matches the value types in VKMGPUKeys.h: row 0 is kValueFPS, row 1 kValueMemory
  // and row 2 kValueProcessor. Reordering the titles would break that match.
  auto* valueType = pane::radioColumn<Matrix>(nib, pane, QRectF(210, top - 84, 210, 58),
                                              {"Frames per second", "Memory", "Processor"});
  // Starting selections are made here, before the controls are connected to the owner further
  // down.
  valueType->selectCellAtRow(2);
  auto* valueText = pane::radioColumn<Matrix>(nib, pane, QRectF(210, top - 130, 210, 38), {"Show value", "Hide value"});
  valueText->selectCellAtRow(0);
  auto* name = pane::checkBox<Check>(nib, pane, QStringLiteral("Show module name"), QRectF(210, top - 156, 210, 18), 1);
  auto* gauge = pane::checkBox<Check>(nib, pane, QStringLiteral("Show gauge"), QRectF(210, top - 180, 210, 18), 1);
  pane::caption<Caption>(nib, pane, QStringLiteral("Gauge:"), QRectF(20, top - 206, 190, 18));
  auto* gaugeType = pane::taggedPopUp<PopUp>(
      nib, pane, QRectF(210, top - 208, 160, 22),
      {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie chart"), 1}, {QStringLiteral("Circular chart"), 2}});
  // Selects by tag, not by position: tag 1 is the pie chart.
  vkm::selectItemWithTag(gaugeType, 1);
  pane::caption<Caption>(nib, pane, QStringLiteral("GPU in the menu bar:"), QRectF(20, top - 236, 190, 18));
  // The list starts empty because the GPUs are known only at run time; the pane's
  // kNeedToUpdatePopUp notification asks the view controller to fill it.
  auto* gpus = pane::taggedPopUp<PopUp>(nib, pane, QRectF(210, top - 238, 210, 22), {});
  // Without an owner the pane is still laid out in full, but its controls stay unconnected; the
  // lines below dereference the owner.
  if (!owner) return;
  using Owner = VKMViewsControllerGPU;
  pane::connectControl(owner, owner->matrixButtonMenuBarText, valueType, &Owner::actionMatrixButtonMenuBarText);
  pane::connectControl(owner, owner->matrixButtonMenuBarTextRealText, valueText,
                       &Owner::actionMatrixButtonMenuBarTextRealText);
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->showGauge, gauge, &Owner::actionSelectShowGauge);
  pane::connectControl(owner, owner->popupGaugeType, gaugeType, &Owner::actionSelectGaugeType);
  // Despite their names, this outlet and this action serve the GPU pop-up, as the other
  // connections serve their own controls.
  pane::connectControl(owner, owner->popBtnDiskToDisplayInMenuBar, gpus, &Owner::actionChangeFansForMenuBar);
}

// Makes the colour object and the history first, since the views built after them take them as
// arguments. The panes are handed over together once both exist, and the owner's today views are
// set last.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsControllerGPU> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphArrays>();
  auto* root = loading.make<QWidget>();
  buildStatusbar(loading, nib.menuBar(loading.make<VKMStatusbarviewGPU>()), colors);
  const auto [compact, expanded] = nib.panels<VKMStatusbarCompactviewGPU, VKMStatusbarExpandedviewGPU>(colors, history);
  auto* overview = loading.make<VKMStatusbarOverviewViewGPU>();
  overview->resize(80, 80);
  auto* preferences = loading.make<VKMPreferencesModuleviewGPU>();
  // The owner may be null here, which buildPreferences() allows for.
  buildPreferences(loading, preferences, nib.owner);
  nib.handOverPanes(preferences, nib.alerts<VKMPreferenceNotificationviewGPU>(), root);
  // The setters below need an owner; everything above runs without one.
  if (!nib.owner) return;
  // The panels are the today views too; each process kind wires only its own.
  nib.owner->setStatusbarTodayCompactview(compact);
  nib.owner->setStatusbarTodayExpandedview(expanded);
  nib.owner->setStatusbarTodayOverviewview(overview);
}

}  // namespace

// The string ties build() to the view controller's class name, so the two must be renamed
// together.
TV_REGISTER_NIB("VKMViewsControllerGPU", build)
