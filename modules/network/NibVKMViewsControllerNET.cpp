// The nib of VKMViewsControllerNET: the menu-bar view, the two panels, the
// settings pane with its controls and the alerts pane, sharing one colour
// object and one two-series history (download, upload).
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMMenuBarDoubleText.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/network/VKMButtonNET.h"
#include "modules/network/VKMMatrixNET.h"
#include "modules/network/VKMPopUpButtonNET.h"
#include "modules/network/VKMPreferenceNotificationviewNET.h"
#include "modules/network/VKMPreferencesModuleviewNET.h"
#include "modules/network/VKMStatusbarCompactviewNET.h"
#include "modules/network/VKMStatusbarExpandedviewNET.h"
#include "modules/network/VKMStatusbarviewNET.h"
#include "modules/network/VKMTextFieldNET.h"
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/bundle/Nib.h"

namespace {

namespace pane = vkm::pane;

// Builds the menu-bar item's parts and hands them to the view's outlets. The first three stand
// edge to edge: arrows from 0 to 8, name from 8 to 18, texts from 18 to 64.
void buildStatusbar(tv::NibLoading& nib, VKMStatusbarviewNET* view, VKMColor* colors) {
  view->resize(80, 22);
  auto* arrows = nib.make<VKMMenubarIndicatorsView>(QRectF(0, 3.5, 8, 15), view);
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(8, 0, 10, 22), view);
  auto* texts = nib.make<VKMMenuBarDoubleText>(QRectF(18, 0, 46, 22), view);
  // Makes the upper field first, then the lower one. Both get the same frame, so nothing here
  // stacks them.
  for (bool up : {true, false}) {
    auto* field = nib.make<tv::TextField>(texts);
    field->makeLabel();
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(QRectF(0, 0, 46, 17));
    up ? texts->setTextFieldUp(field) : texts->setTextFieldDown(field);
  }
  auto* gauge = nib.make<VKMGaugeview>(QRectF(65, 0, 20, 22), view);
  // The colour object is the shared one from build, not a copy made for this view.
  view->colorObject = colors;
  view->upDownView = arrows;
  view->upDownTextView = texts;
  view->gaugeView = gauge;
  view->label3LettersContainer = name;
}

// The settings pane; its controls call the owner's actions when the user
// changes them (not when the owner sets them).
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewNET* pane, VKMViewsControllerNET* owner) {
  pane->resize(440, 330);
  // Rows are placed by their distance from the top edge while y grows upwards: the first caption
  // is at 330 - 36 = 294, the last at 330 - 326 = 4. A taller pane needs this value and the resize
  // changed together.
  const double top = 330;
  using Caption = VKMTextFieldNET;
  using Check = VKMButtonNET;
  using Matrix = VKMMatrixNET;
  using PopUp = VKMPopUpButtonNET;
  pane::caption<Caption>(nib, pane, QStringLiteral("Menu bar:"), QRectF(20, top - 36, 170, 18));
  // A radio column gets 19 points a row: 38 for these two, 76 for the four display modes below.
  auto* text = pane::radioColumn<Matrix>(nib, pane, QRectF(190, top - 60, 230, 38), {"Hide rates", "Show rates"});
  // Row 1, "Show rates", is the choice before any setting is loaded.
  text->selectCellAtRow(1);
  auto* name = pane::checkBox<Check>(nib, pane, QStringLiteral("Show module name"), QRectF(190, top - 84, 230, 18), 0);
  auto* gauge = pane::checkBox<Check>(nib, pane, QStringLiteral("Show graph"), QRectF(190, top - 106, 230, 18), 0);
  pane::caption<Caption>(nib, pane, QStringLiteral("Indicators:"), QRectF(20, top - 134, 170, 18));
  // Each entry carries its own tag, so the number belongs to the title and not to its place in the
  // list. Reordering the entries is harmless as long as the tags move with them.
  auto* shape = pane::taggedPopUp<PopUp>(nib, pane, QRectF(190, top - 136, 180, 22),
                                         {{QStringLiteral("Arrows"), 0},
                                          {QStringLiteral("Circles"), 1},
                                          {QStringLiteral("Rounded squares"), 2},
                                          {QStringLiteral("None"), 3}});
  auto* mode = pane::radioColumn<Matrix>(nib, pane, QRectF(190, top - 218, 230, 76),
                                         {"Plain", "Coloured", "Coloured by activity", "Plain by activity"});
  mode->selectCellAtRow(0);
  pane::caption<Caption>(nib, pane, QStringLiteral("Download colour:"), QRectF(20, top - 244, 170, 18));
  // Each well as wide as its swatch and its colour-panel button need.
  auto* incoming = nib.make<KPColorWell>(QRectF(190, top - 248, 67, 24), pane);
  pane::caption<Caption>(nib, pane, QStringLiteral("Upload colour:"), QRectF(268, top - 244, 100, 18));
  // The colour row is tight: the first well ends at 190 + 67 = 257, the caption runs from 268 to
  // 368, and this well ends at 435 in a pane 440 wide.
  auto* outgoing = nib.make<KPColorWell>(QRectF(368, top - 248, 67, 24), pane);
  auto* low =
      pane::checkBox<Check>(nib, pane, QStringLiteral("Hide traffic below 1 KB/s"), QRectF(190, top - 274, 230, 18), 0);
  pane::caption<Caption>(nib, pane, QStringLiteral("Graph style:"), QRectF(20, top - 300, 170, 18));
  auto* style = pane::taggedPopUp<PopUp>(nib, pane, QRectF(190, top - 302, 120, 22),
                                         {{QStringLiteral("Single"), 0},
                                          {QStringLiteral("Mirrored"), 1},
                                          {QStringLiteral("Opposite"), 2},
                                          {QStringLiteral("Stacked"), 3}});
  // Shares its row with the graph style popup, which ends at 310; 316 + 124 reaches the pane's
  // right edge at 440.
  auto* graph =
      pane::checkBox<Check>(nib, pane, QStringLiteral("Show graph in panels"), QRectF(316, top - 300, 124, 18), 0);
  pane::caption<Caption>(nib, pane, QStringLiteral("Unit:"), QRectF(20, top - 326, 170, 18));
  auto* unit =
      pane::taggedPopUp<PopUp>(nib, pane, QRectF(190, top - 328, 180, 22),
                               {{QStringLiteral("Bytes per second"), 0}, {QStringLiteral("Bits per second"), 1}});
  // Without an owner the pane is still complete to look at, but its controls lead nowhere.
  if (!owner) return;
  using Owner = VKMViewsControllerNET;
  // The wells are only handed over; unlike the controls below, they get no action here.
  owner->kpColorWellIncoming = incoming;
  owner->kpColorWellOutgoing = outgoing;
  // Pairs each control with the owner's outlet and the action to call. Local names and outlet
  // names don't match: shape goes to popUpStyle, while style, the graph style, goes to
  // popupGaugeType. Swapping two of the same class would still compile.
  pane::connectControl(owner, owner->showDisplayTextButton, text, &Owner::actionMatrixButtonMenuBarText);
  pane::connectControl(owner, owner->showDisplayButton, mode, &Owner::actionSelectBarDisplay);
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->showGauge, gauge, &Owner::actionSelectShowGauge);
  pane::connectControl(owner, owner->btnNotShowLowTraffic, low, &Owner::actionSelectNotShowLowTraffic);
  pane::connectControl(owner, owner->btnShowGraph, graph, &Owner::actionSelectShowGraph);
  pane::connectControl(owner, owner->popUpStyle, shape, &Owner::actionSelectShapeStyle);
  pane::connectControl(owner, owner->popupGaugeType, style, &Owner::actionSelectGaugeType);
  pane::connectControl(owner, owner->popupUnitTraffic, unit, &Owner::actionSelectUnitTraffic);
}

// Assembles the nib in order of need: the shared colour object and history come first, because the
// menu-bar view and the panels take them. The panes are handed over last, when the settings
// controls are already connected to the owner.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsControllerNET> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphArrays>();
  auto* root = loading.make<QWidget>();
  buildStatusbar(loading, nib.menuBar(loading.make<VKMStatusbarviewNET>()), colors);
  nib.panels<VKMStatusbarCompactviewNET, VKMStatusbarExpandedviewNET>(colors, history);
  auto* preferences = loading.make<VKMPreferencesModuleviewNET>();
  // The owner may be null here; buildPreferences checks for it.
  buildPreferences(loading, preferences, nib.owner);
  nib.handOverPanes(preferences, nib.alerts<VKMPreferenceNotificationviewNET>(), root);
}

}  // namespace

// The string has to equal the controller's class name, and the compiler can't check that.
TV_REGISTER_NIB("VKMViewsControllerNET", build)
