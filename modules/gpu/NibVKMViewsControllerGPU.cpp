// The nib of VKMViewsControllerGPU: the menu-bar view, the two panels (which
// also serve as the today views), the overview tile, the settings pane with
// its controls and the alerts pane, sharing one colour object and one history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMNibPanels.h"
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
#include "platform/gui/Font.h"

namespace {

namespace pane = vkm::pane;

void buildStatusbar(tv::NibLoading& nib, VKMStatusbarviewGPU* view, VKMColor* colors) {
  view->resize(60, 22);
  auto* text = nib.make<VKMMenuBarText>(QRectF(0, 3, 26, 16), view);
  text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(26, 0, 10, 22), view);
  auto* gauge = nib.make<VKMGaugeview>(QRectF(36, 0, 16, 22), view);
  view->setColorObject(colors);
  view->setPercentageLabel(text);
  view->setLabel3LettersContainer(name);
  view->setGaugeView(gauge);
}

// The settings pane; its controls call the owner's actions when the user
// changes them (not when the owner sets them).
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewGPU* pane, VKMViewsControllerGPU* owner) {
  const double top = pane->frame().height();
  using Caption = VKMTextFieldGPU;
  using Check = VKMButtonGPU;
  using Matrix = VKMMatrixGPU;
  using PopUp = VKMPopUpButtonGPU;
  pane::caption<Caption>(nib, pane, QStringLiteral("Value in the menu bar:"), QRectF(20, top - 36, 190, 18));
  auto* valueType = pane::radioColumn<Matrix>(nib, pane, QRectF(210, top - 84, 210, 58),
                                              {"Frames per second", "Memory", "Processor"});
  valueType->selectCellAtRow(2);
  auto* valueText = pane::radioColumn<Matrix>(nib, pane, QRectF(210, top - 130, 210, 38), {"Show value", "Hide value"});
  valueText->selectCellAtRow(0);
  auto* name = pane::checkBox<Check>(nib, pane, QStringLiteral("Show module name"), QRectF(210, top - 156, 210, 18), 1);
  auto* gauge = pane::checkBox<Check>(nib, pane, QStringLiteral("Show gauge"), QRectF(210, top - 180, 210, 18), 1);
  pane::caption<Caption>(nib, pane, QStringLiteral("Gauge:"), QRectF(20, top - 206, 190, 18));
  auto* gaugeType = pane::taggedPopUp<PopUp>(
      nib, pane, QRectF(210, top - 208, 160, 22),
      {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie chart"), 1}, {QStringLiteral("Circular chart"), 2}});
  vkm::selectItemWithTag(gaugeType, 1);
  pane::caption<Caption>(nib, pane, QStringLiteral("GPU in the menu bar:"), QRectF(20, top - 236, 190, 18));
  auto* gpus = pane::taggedPopUp<PopUp>(nib, pane, QRectF(210, top - 238, 210, 22), {});
  if (!owner) return;
  owner->matrixButtonMenuBarText = valueType;
  owner->matrixButtonMenuBarTextRealText = valueText;
  owner->showModuleName = name;
  owner->showGauge = gauge;
  owner->popupGaugeType = gaugeType;
  owner->popBtnDiskToDisplayInMenuBar = gpus;
  using Owner = VKMViewsControllerGPU;
  pane::onUserChange(valueType, owner, &Owner::actionMatrixButtonMenuBarText);
  pane::onUserChange(valueText, owner, &Owner::actionMatrixButtonMenuBarTextRealText);
  pane::onUserChange(name, owner, &Owner::actionSelectShowLabel3Letters);
  pane::onUserChange(gauge, owner, &Owner::actionSelectShowGauge);
  pane::onUserChange(gaugeType, owner, &Owner::actionSelectGaugeType);
  pane::onUserChange(gpus, owner, &Owner::actionChangeFansForMenuBar);
}

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsControllerGPU*>(nib.owner());
  auto* colors = nib.make<VKMColor>();
  auto* history = nib.make<VKMGraphArrays>();
  auto* root = nib.make<QWidget>();
  auto* statusbar = nib.make<VKMStatusbarviewGPU>();
  buildStatusbar(nib, statusbar, colors);
  const auto [compact, expanded] =
      vkm::nib::panels<VKMStatusbarCompactviewGPU, VKMStatusbarExpandedviewGPU>(nib, owner, colors, history);
  auto* overview = nib.make<VKMStatusbarOverviewViewGPU>();
  overview->resize(80, 80);
  auto* preferences = nib.make<VKMPreferencesModuleviewGPU>();
  buildPreferences(nib, preferences, owner);
  auto* alerts = nib.make<VKMPreferenceNotificationviewGPU>();
  if (!owner) return;
  // The history and the colour object live as long as the view controller.
  colors->setParent(owner);
  history->setParent(owner);
  owner->grapharrayobj = history;
  owner->setView(root);
  owner->setStatusbarview(statusbar);
  // The panels are the today views too; each process kind wires only its own.
  owner->setStatusbarTodayCompactview(compact);
  owner->setStatusbarTodayExpandedview(expanded);
  owner->setStatusbarTodayOverviewview(overview);
  owner->setPreferencesview(preferences);
  owner->setPreferenceNotificationview(alerts);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerGPU", build)
