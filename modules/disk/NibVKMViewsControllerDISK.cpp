// The nib of VKMViewsControllerDISK: the settings pane with its controls, and,
// in the host, the menu-bar view with its activity sampler, the two panels
// with their volume lists, and the alerts pane, which makes its own controls.
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMMenubarIndicatorsView.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/disk/VKMButtonDisk.h"
#include "modules/disk/VKMDiscActivityObject.h"
#include "modules/disk/VKMMatrixDisk.h"
#include "modules/disk/VKMPopUpButtonDisk.h"
#include "modules/disk/VKMPreferenceNotificationviewDISK.h"
#include "modules/disk/VKMPreferencesModuleviewDISK.h"
#include "modules/disk/VKMStatusbarCompactviewDISK.h"
#include "modules/disk/VKMStatusbarviewDISK.h"
#include "modules/disk/VKMTextFieldDisk.h"
#include "modules/disk/VKMViewsControllerDISK.h"
#include "platform/bundle/Nib.h"

namespace {

using Owner = VKMViewsControllerDISK;

// Arrows, text, letters, gauge; resizeView places them by the settings.
VKMStatusbarviewDISK* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  // The frames are starting places from left to right: arrows at 0 to 8, text from 8, letters at
  // 36 to 46, gauge at 47 to 63, within a view 72 wide.
  auto* view = nib.make<VKMStatusbarviewDISK>();
  view->resize(72, 22);
  auto* arrows = nib.make<VKMMenubarIndicatorsView>(QRectF(0, 3.5, 8, 15), view);
  auto* text = vkm::nib::valueText(nib, view, QRectF(8, 3, vkm::nib::kPercentTextWidth, 16));
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(36, 0, 10, 22), view);
  auto* gauge = nib.make<VKMGaugeview>(QRectF(47, 0, 16, 22), view);
  auto* sampler = nib.make<VKMDiscActivityObject>();
  // The sampler is no widget and is made without a parent; this ties its life to the menu-bar
  // view, which deletes it along with its other children.
  sampler->setParent(view);
  // The sampler and the view point to the same arrows, so the activity the sampler reports appears
  // in the indicator that the view lays out.
  sampler->activityView = arrows;
  view->colorObject = colors;
  view->activityView = arrows;
  view->percentageLabel = text;
  view->label3LettersContainer = name;
  view->gaugeView = gauge;
  view->discActivityObject = sampler;
  return view;
}

// Builds the controls in two columns, gives them their initial choices and connects them last, so
// setting those choices cannot trigger the owner's actions through these connections.
VKMPreferencesModuleviewDISK* settingsPane(tv::NibLoading& nib, Owner* owner) {
  namespace pane = vkm::pane;
  auto* view = nib.make<VKMPreferencesModuleviewDISK>();
  view->resize(470, 330);
  // Has to match the height in resize above. Rows are placed as offsets from it: the first caption
  // lies at y 296 and the volume popup, the last of the left column, at y 14.
  const double top = 330;

  // Left: what the menu-bar item shows.
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Menu bar shows:"), QRectF(16, top - 34, 200, 18));
  auto* display = pane::radioColumn<VKMMatrixDisk>(
      nib, view, QRectF(16, top - 92, 210, 56),
      {QStringLiteral("Free space"), QStringLiteral("Used space"), QStringLiteral("Free + purgeable space")});
  display->selectCellAtRow(0);
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Text:"), QRectF(16, top - 118, 200, 18));
  // A second, independent choice: the column above picks which space is measured, this one how it
  // is written, or that no text is shown.
  auto* text = pane::radioColumn<VKMMatrixDisk>(
      nib, view, QRectF(16, top - 176, 210, 56),
      {QStringLiteral("Percentage"), QStringLiteral("Capacity"), QStringLiteral("None")});
  text->selectCellAtRow(0);
  auto* gauge =
      pane::checkBox<VKMButtonDisk>(nib, view, QStringLiteral("Show gauge"), QRectF(16, top - 204, 210, 18), 1);
  auto* gaugeType = pane::taggedPopUp<VKMPopUpButtonDisk>(
      nib, view, QRectF(16, top - 232, 150, 24),
      {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie"), 1}, {QStringLiteral("Ring"), 2}});
  // Selects by tag, not by position, so Pie is the initial type and stays so if the items are
  // reordered with their tags.
  vkm::selectItemWithTag(gaugeType, 1);
  auto* name =
      pane::checkBox<VKMButtonDisk>(nib, view, QStringLiteral("Show module name"), QRectF(16, top - 260, 210, 18), 1);
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Volume in the menu bar:"), QRectF(16, top - 288, 210, 18));
  // Made without items, unlike the tagged popups, since the volumes depend on the machine it runs
  // on.
  auto* volume = nib.make<VKMPopUpButtonDisk>(view);
  volume->setFrame(QRectF(16, top - 316, 210, 24));

  // Right: activity, panels, ejection, the folder grant.
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Activity indicator:"), QRectF(240, top - 34, 200, 18));
  auto* style = pane::taggedPopUp<VKMPopUpButtonDisk>(nib, view, QRectF(240, top - 62, 180, 24),
                                                      {{QStringLiteral("Arrows"), 0},
                                                       {QStringLiteral("Circles"), 1},
                                                       {QStringLiteral("Rounded squares"), 2},
                                                       {QStringLiteral("None"), 3}});
  // Tag 3 is None, so no activity indicator is chosen at first.
  vkm::selectItemWithTag(style, 3);
  auto* coloring =
      pane::radioColumn<VKMMatrixDisk>(nib, view, QRectF(240, top - 102, 210, 38),
                                       {QStringLiteral("Label colour"), QStringLiteral("Read and write colours")});
  // Rows count from 0, so this picks the read and write colours, the ones set by the two wells
  // below.
  coloring->selectCellAtRow(1);
  // Each well as wide as its swatch and its colour-panel button need.
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Read:"), QRectF(240, top - 128, 40, 18));
  auto* readWell = nib.make<KPColorWell>(QRectF(281, top - 132, 67, 24), view);
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Write:"), QRectF(356, top - 128, 44, 18));
  // The widths just fit: the read well ends at 281 + 67 = 348, 8 before the next caption, and this
  // one at 401 + 67 = 468 in a pane 470 wide.
  auto* writeWell = nib.make<KPColorWell>(QRectF(401, top - 132, 67, 24), view);
  auto* graph = pane::checkBox<VKMButtonDisk>(nib, view, QStringLiteral("Show graph in panels"),
                                              QRectF(240, top - 160, 210, 18), 0);
  auto* graphType = pane::taggedPopUp<VKMPopUpButtonDisk>(nib, view, QRectF(240, top - 188, 180, 24),
                                                          {{QStringLiteral("Single"), 0},
                                                           {QStringLiteral("Mirrored"), 1},
                                                           {QStringLiteral("Opposite"), 2},
                                                           {QStringLiteral("Stacked"), 3}});
  // Tag 1 is Mirrored. These tags reach the owner as plain numbers, so a new graph type needs a
  // tag of its own.
  vkm::selectItemWithTag(graphType, 1);
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Count:"), QRectF(240, top - 214, 60, 18));
  auto* dataType = pane::taggedPopUp<VKMPopUpButtonDisk>(
      nib, view, QRectF(300, top - 218, 140, 24), {{QStringLiteral("Bytes"), 0}, {QStringLiteral("Operations"), 1}});
  pane::caption<VKMTextFieldDisk>(nib, view, QStringLiteral("Volumes listed:"), QRectF(240, top - 244, 110, 18));
  // From the third item on, the tags are not the number of volumes: tag 3 stands for 4, tag 4 for
  // 6, tag 5 for 8 and tag 6 for all. Code that reads the choice has to translate it; using the
  // tag as a limit would list 3 volumes where the user chose 4.
  auto* maxDisks = pane::taggedPopUp<VKMPopUpButtonDisk>(nib, view, QRectF(350, top - 248, 90, 24),
                                                         {{QStringLiteral("1"), 1},
                                                          {QStringLiteral("2"), 2},
                                                          {QStringLiteral("4"), 3},
                                                          {QStringLiteral("6"), 4},
                                                          {QStringLiteral("8"), 5},
                                                          {QStringLiteral("All"), 6}});
  // Tag 2 is the item titled 2, so two volumes are listed at first.
  vkm::selectItemWithTag(maxDisks, 2);
  auto* eject = pane::checkBox<VKMButtonDisk>(nib, view, QStringLiteral("Eject all volumes of a disk at once"),
                                              QRectF(240, top - 276, 228, 18), 0);
  auto* grant =
      pane::pushButton<VKMButtonDisk>(nib, view, QStringLiteral("Grant Access..."), QRectF(240, top - 316, 180, 28));

  // The pane is complete as a view at this point; without an owner it is returned with nothing
  // connected.
  if (!owner) return view;
  // The wells are only handed to the owner's outlets; no action is connected to them here, unlike
  // the controls below.
  owner->colorWellRead = readWell;
  owner->colorWellWrite = writeWell;
  // Each call brings together one outlet of the owner, its control and the action for a user's
  // change. A new control needs all three to match: a wrong outlet would have the owner read or
  // set another control.
  pane::connectControl(owner, owner->matrixButtonMenuBarDisplay, display, &Owner::actionMatrixButtonMenuBarDisplay);
  pane::connectControl(owner, owner->matrixButtonMenuBarText, text, &Owner::actionMatrixButtonMenuBarText);
  pane::connectControl(owner, owner->showGauge, gauge, &Owner::actionSelectShowGauge);
  pane::connectControl(owner, owner->popupGaugeType, gaugeType, &Owner::actionSelectGaugeType);
  // The module name switch goes to the action named after the three letters; both concern the same
  // menu-bar item.
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->popBtnDiskToDisplayInMenuBar, volume, &Owner::actionChangeVolumeForMenuBar);
  pane::connectControl(owner, owner->popBtnDiskActivityStyle, style, &Owner::actionSelectDiskActivityStyle);
  pane::connectControl(owner, owner->matrixButtonColoring, coloring, &Owner::actionMatrixButtonColoring);
  pane::connectControl(owner, owner->btnShowGraph, graph, &Owner::actionSelectShowGraph);
  pane::connectControl(owner, owner->popupGraphType, graphType, &Owner::actionSelectGraphType);
  pane::connectControl(owner, owner->popupDataType, dataType, &Owner::actionSelectDataType);
  pane::connectControl(owner, owner->popBtnMaxOfNumberDisks, maxDisks, &Owner::actionChangeMaxNumberOfDisks);
  pane::connectControl(owner, owner->btnEjectAllInOneShot, eject, &Owner::actionButtonEjectOneShot);
  // The button holds no setting to restore, so it has no outlet and only its action is connected.
  pane::onUserChange(grant, owner, &Owner::actionGrantPermissions);
  return view;
}

// Makes the settings pane in every process but the menu-bar view, panels and alerts pane only
// where views are shown. The order matters further down: the sampler is linked to the panels'
// lists, so both it and the panels must exist first.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<Owner> nib(loading);
  nib.handOverPanes(settingsPane(loading, nib.owner));
  if (!nib.showsViews()) return;
  // One colour object serves the menu-bar view and both panels, so they draw from the same set of
  // colours.
  auto* colors = nib.shared<VKMColor>();
  VKMStatusbarviewDISK* statusbar = nib.menuBar(menuBar(loading, colors));
  // Each panel draws a history of its own.
  auto* compact = loading.make<VKMStatusbarCompactviewDISK>();
  compact->buildContent(colors, nib.shared<VKMGraphArrays>());
  auto* expanded = loading.make<VKMStatusbarExpandedviewDISK>();
  expanded->buildContent(colors, nib.shared<VKMGraphArrays>());
  nib.owner->setStatusbarcompactview(compact);
  nib.owner->setStatusbarExpandedview(expanded);
  // The sampler gets plain pointers to the two panels' lists. They are read from the panels at
  // this moment, so the lines have to stay after both buildContent calls.
  statusbar->discActivityObject->diskCombinedView = compact->diskCombinedView.data();
  statusbar->discActivityObject->diskCombinedViewExpanded = expanded->diskCombinedView.data();
  nib.owner->setPreferenceNotificationview(nib.alerts<VKMPreferenceNotificationviewDISK>());
}

}  // namespace

// The name is the key the nib is registered under and matches the owner's class name; renaming the
// class means changing it here too.
TV_REGISTER_NIB("VKMViewsControllerDISK", build)
