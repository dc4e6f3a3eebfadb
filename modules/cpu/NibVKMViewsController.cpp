// The nib of VKMViewsController: the menu-bar view, the two panels, the
// settings and alerts panes and, in a widget process, the today views; one
// colour object for the whole file and the history shared by the graphs.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMGaugeViewMultiple.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/cpu/VKMMenuBarGFXGPU.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMPreferencesModuleview.h"
#include "modules/cpu/VKMStatusbarCompactview.h"
#include "modules/cpu/VKMStatusbarExpandedview.h"
#include "modules/cpu/VKMStatusbarMiniTop5View.h"
#include "modules/cpu/VKMStatusbarMiniView.h"
#include "modules/cpu/VKMStatusbarOverviewView.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "modules/cpu/VKMViewsController.h"
#include "platform/bundle/Nib.h"

namespace {

// Lays the parts out from left to right in an 80 by 22 view: text at 0, name from 28 to 38, gauges
// from 39 and the card badge from 60 to 72. The view then receives the shared colours and a
// pointer to each part.
VKMStatusbarview* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarview>();
  view->resize(80, 22);
  auto* text = vkm::nib::valueText(nib, view, QRectF(0, 3, vkm::nib::kPercentTextWidth, 16));
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(28, 0, 10, 22), view);
  auto* gauges = nib.make<VKMGaugeViewMultiple>(QRectF(39, 0, 1, 22), view);
  auto* badge = nib.make<VKMMenuBarGFXGPU>(QRectF(60, 0, 12, 22), view);
  view->setColorObject(colors);
  view->setPercentageLabel(text);
  view->setLabel3LettersContainer(name);
  view->setGaugeView(gauges);
  view->setGfxGPUView(badge);
  return view;
}

// Builds the settings pane in two stages: first the controls with their starting choices, then, if
// there is an owner, the connections to its fields and actions.
VKMPreferencesModuleview* settingsPane(tv::NibLoading& nib, VKMViewsController* owner) {
  namespace pane = vkm::pane;
  using Caption = VKMTextFieldCPU;
  using Check = VKMButtonCPU;
  using PopUp = VKMPopUpButtonCPU;
  auto* view = nib.make<VKMPreferencesModuleview>();
  view->resize(420, 230);
  // The tags are the setting's values and do not follow the rows: "Percentage" is row 0 with tag
  // 1, "None" is row 1 with tag 0. Read the choice by tag, not by row.
  auto* display = pane::taggedRadioColumn<VKMMatrixCPU>(
      nib, view, QRectF(16, 176, 150, 40), {{QStringLiteral("Percentage"), 1}, {QStringLiteral("None"), 0}},
      /*selectFirst=*/false);
  auto* gauge = pane::checkBox<Check>(nib, view, QStringLiteral("Show gauge"), QRectF(190, 196, 200, 20), 0);
  auto* name = pane::checkBox<Check>(nib, view, QStringLiteral("Show module name"), QRectF(190, 174, 200, 20), 0);
  pane::caption<Caption>(nib, view, QStringLiteral("Gauge"), QRectF(16, 140, 150, 20));
  auto* gaugeType = pane::taggedPopUp<PopUp>(nib, view, QRectF(190, 138, 180, 24),
                                             {{QStringLiteral("Bar"), 0},
                                              {QStringLiteral("Pie"), 1},
                                              {QStringLiteral("Ring"), 2},
                                              {QStringLiteral("Graph"), 3}});
  // Starts on "Pie", the second item. The choice is made before the controls are connected below,
  // so it does not run the owner's action.
  vkm::selectItemWithTag(gaugeType, 1);
  auto* graph = pane::checkBox<Check>(nib, view, QStringLiteral("Show history graph"), QRectF(16, 112, 250, 20), 0);
  pane::caption<Caption>(nib, view, QStringLiteral("Top processes"), QRectF(16, 82, 150, 20));
  // Here too the tags run against the order of the items: the first carries 1 and the second 0.
  auto* top5 =
      pane::taggedPopUp<PopUp>(nib, view, QRectF(190, 80, 180, 24),
                               {{QStringLiteral("Current use"), 1}, {QStringLiteral("Average since launch"), 0}});
  // Selects "Current use", the first item. Going by tag keeps this choice right if the items are
  // reordered.
  vkm::selectItemWithTag(top5, 1);
  pane::caption<Caption>(nib, view, QStringLiteral("Cores"), QRectF(16, 52, 150, 20));
  // The tags are the display types VKMCPUCores::count takes. With 4 physical and 8 logical cores
  // and no efficiency cluster, they give 1, 4 and 8 units.
  auto* cores = pane::taggedPopUp<PopUp>(nib, view, QRectF(190, 50, 180, 24),
                                         {{QStringLiteral("Whole processor"), 0},
                                          {QStringLiteral("Physical cores"), 1},
                                          {QStringLiteral("Logical processors"), 2}});
  // Unlike the other captions this one is kept, because the owner gets a pointer to it at the end.
  auto* gfxLabel = pane::caption<Caption>(nib, view, QStringLiteral("Graphics card"), QRectF(16, 16, 150, 20));
  auto* gfx =
      pane::checkBox<Check>(nib, view, QStringLiteral("Monitor the graphics card in use"), QRectF(190, 16, 220, 20), 0);

  // Everything below writes to the owner, so without one the pane is returned complete but
  // unconnected.
  if (!owner) return view;
  using Owner = VKMViewsController;
  // Each call ties together an owner's field, its control and its action. Four of the controls are
  // check boxes and three are pop-ups, so the compiler may not notice two of them swapped.
  pane::connectControl(owner, owner->showDisplayButton, display, &Owner::actionSelectBarDisplay);
  pane::connectControl(owner, owner->showGauge, gauge, &Owner::actionSelectShowGauge);
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->popupGaugeType, gaugeType, &Owner::actionSelectGaugeType);
  pane::connectControl(owner, owner->btnShowGraph, graph, &Owner::actionSelectShowGraph);
  pane::connectControl(owner, owner->popupCPUTop5Type, top5, &Owner::actionSelectCPUTop5Type);
  pane::connectControl(owner, owner->popupCPUCoresDisplayed, cores, &Owner::actionSelectCPUCoresDisplayed);
  pane::connectControl(owner, owner->gpugfxBtn, gfx, &Owner::actionMonitorGfxGPU);
  // The caption has no action, so its pointer is simply stored.
  owner->gpugfxTxtField = gfxLabel;
  return view;
}

// Makes the shared objects and both panes first, whatever the process, and then either the today
// views or the menu-bar view with its panels.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsController> nib(loading);
  // This one object goes to the menu-bar view, the panels and the today views that take colours,
  // so they all draw from the same set.
  auto* colors = nib.shared<VKMColor>();
  auto* graphs = nib.shared<VKMGraphArraysMultiple>();
  nib.history<VKMGraphArrays>();
  auto* settings = settingsPane(loading, nib.owner);
  nib.handOverPanes(settings, nib.alerts<VKMPreferenceNotificationview>());
  VKMViewsController* owner = nib.owner;
  // The panes have been handed over by now; the rest needs an owner to receive it.
  if (!owner) return;
  // The same object is passed to the compact and expanded views below. A separate one here would
  // split the owner's history from the one they are given.
  owner->grapharrayobjMultiple = graphs;

  // This branch makes the today views and returns, so the menu-bar view and panels are not created
  // alongside them.
  if (!nib.showsViews()) {
    auto* expanded = loading.make<VKMStatusbarExpandedview>();
    expanded->buildContent(colors, graphs);
    auto* compact = loading.make<VKMStatusbarCompactview>();
    compact->buildContent(colors, graphs);
    auto* mini = loading.make<VKMStatusbarMiniView>();
    mini->buildContent(colors);
    auto* top5 = loading.make<VKMStatusbarMiniTop5View>();
    top5->buildContent(colors);
    // The overview gets only a size: no colours or graphs are passed to it, and buildContent is
    // not called as it is for the other four.
    auto* overview = loading.make<VKMStatusbarOverviewView>();
    overview->resize(80, 80);
    owner->setStatusbarTodayExpandedview(expanded);
    owner->setStatusbarTodayCompactview(compact);
    owner->setStatusbarTodayMiniview(mini);
    owner->setStatusbarTodayMiniTop5view(top5);
    owner->setStatusbarTodayOverviewview(overview);
    return;
  }
  nib.menuBar(menuBar(loading, colors));
  // The panels are of the same classes as the compact and expanded today views, so a change to
  // either class affects both places.
  nib.panels<VKMStatusbarCompactview, VKMStatusbarExpandedview>(colors, graphs);
}

}  // namespace

// Ties the function to the nib's name. The string has to match the name the nib is loaded by,
// which the compiler cannot check.
TV_REGISTER_NIB("VKMViewsController", build)
