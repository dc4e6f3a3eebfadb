// The nib of VKMViewsControllerBT: the settings pane with its two device tables
// and, in the host, the menu-bar view with its device strip, the two panels and
// the alerts pane.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMModuleNib.h"
#include "modules/bluetooth/VKMBlueToothDeviceContainerView.h"
#include "modules/bluetooth/VKMBlueToothIconView.h"
#include "modules/bluetooth/VKMButtonBT.h"
#include "modules/bluetooth/VKMPopUpButtonBT.h"
#include "modules/bluetooth/VKMPreferenceNotificationviewBT.h"
#include "modules/bluetooth/VKMPreferencesModuleviewBT.h"
#include "modules/bluetooth/VKMStatusbarCompactviewBT.h"
#include "modules/bluetooth/VKMStatusbarviewBT.h"
#include "modules/bluetooth/VKMTextFieldBT.h"
#include "modules/bluetooth/VKMViewsControllerBT.h"
#include "platform/bundle/Nib.h"

#include <QListWidget>

namespace {

using Owner = VKMViewsControllerBT;

// A list placed by a y-up frame in a pane of height `paneHeight`.
QListWidget* table(QWidget* pane, double paneHeight, const QRectF& frame) {
  auto* list = new QListWidget(pane);
  // Qt measures from the top, so the frame is flipped. The device table has y = 400 - 218 = 182
  // and height 134, which gives a top of 400 - 182 - 134 = 84, just below the caption that ends at
  // 80.
  list->setGeometry(int(frame.x()), int(paneHeight - frame.y() - frame.height()), int(frame.width()),
                    int(frame.height()));
  list->setIconSize(QSize(16, 16));
  // Lets the list assume one size for all rows, so rows of differing heights must not be added.
  list->setUniformItemSizes(true);
  // Rows are as wide as the list; long names are cut, never scrolled sideways.
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Cutting in the middle keeps both the start and the end of a long device name readable.
  list->setTextElideMode(Qt::ElideMiddle);
  return list;
}

std::vector<std::pair<QString, qint64>> percentItems() {
  std::vector<std::pair<QString, qint64>> items;
  // Gives twenty items, from 5 to 100, each with its percentage as the tag, so the selected tag is
  // the threshold itself. A value between the steps, such as 12, has no item. In the title only %1
  // is replaced; the second percent sign has no digit after it and stays as text.
  for (qint64 p = 5; p <= 100; p += 5) items.emplace_back(QStringLiteral("%1 %").arg(p), p);
  return items;
}

// Builds the whole pane first and connects it last. Frames are y-up and written as h minus a
// distance from the top, so changing h moves everything together, while a new row means adjusting
// the distances below it.
VKMPreferencesModuleviewBT* settingsPane(tv::NibLoading& nib, Owner* owner) {
  namespace pane = vkm::pane;
  auto* view = nib.make<VKMPreferencesModuleviewBT>();
  const double h = 400;
  // The height here must be the same h that the frames and both tables are computed from.
  view->resize(470, int(h));

  auto* glyph =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Show Bluetooth icon"), QRectF(16, h - 30, 210, 18), 1);
  auto* name =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Show module name"), QRectF(240, h - 30, 210, 18), 1);
  auto* disable = pane::checkBox<VKMButtonBT>(
      nib, view, QStringLiteral("Do not connect or disconnect from the menu bar"), QRectF(16, h - 54, 440, 18), 0);

  // Devices: menu-bar and panel options.
  pane::caption<VKMTextFieldBT>(nib, view, QStringLiteral("Devices"), QRectF(16, h - 80, 200, 18));
  auto* moduleTable = table(view, h, QRectF(16, h - 218, 200, 134));
  // Made without items, unlike the battery type pop-up, whose choices are fixed here.
  auto* icon = nib.make<VKMPopUpButtonBT>(view);
  icon->setFrame(QRectF(230, h - 110, 80, 26));
  auto* showIcon =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Show in menu bar"), QRectF(230, h - 136, 220, 18), 0);
  // This box and the pop-up below it are indented by 16 (246 instead of 230) to show that they
  // belong to the menu-bar option above.
  auto* showBattery =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Show battery level"), QRectF(246, h - 158, 204, 18), 0);
  // The numbers are the items' tags, through which a choice is identified. Titles can be reworded
  // freely, but a changed tag would give an already stored choice another meaning.
  auto* batteryType = pane::taggedPopUp<VKMPopUpButtonBT>(
      nib, view, QRectF(246, h - 186, 160, 24),
      {{QStringLiteral("Gauge"), 0}, {QStringLiteral("Gauge and text"), 1}, {QStringLiteral("Text"), 2}});
  auto* hide =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Hide in window"), QRectF(230, h - 212, 220, 18), 0);

  // Devices: alerts.
  pane::caption<VKMTextFieldBT>(nib, view, QStringLiteral("Alerts"), QRectF(16, h - 240, 200, 18));
  // Ends 8 above the pane's bottom edge: y = 400 - 392 = 8. Its top is at 400 - 8 - 148 = 244, so
  // there is no room for another row below it.
  auto* notifyTable = table(view, h, QRectF(16, h - 392, 200, 148));
  auto* connect =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("When connected"), QRectF(230, h - 262, 220, 18), 0);
  auto* disconnect =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("When disconnected"), QRectF(230, h - 284, 220, 18), 0);
  auto* less = pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Below"), QRectF(230, h - 308, 90, 18), 0);
  auto* lessValue = pane::taggedPopUp<VKMPopUpButtonBT>(nib, view, QRectF(324, h - 312, 90, 24), percentItems());
  auto* more = pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Above"), QRectF(230, h - 334, 90, 18), 0);
  auto* moreValue = pane::taggedPopUp<VKMPopUpButtonBT>(nib, view, QRectF(324, h - 338, 90, 24), percentItems());
  // A level's pop-up is enabled only while its box is on.
  lessValue->setEnabled(false);
  moreValue->setEnabled(false);
  auto* shortcut =
      pane::checkBox<VKMButtonBT>(nib, view, QStringLiteral("Run shortcut"), QRectF(230, h - 360, 110, 18), 0);
  // A field the user types into, so it is made directly and set editable instead of going through
  // the caption helper.
  auto* shortcutName = nib.make<VKMTextFieldBT>(view);
  shortcutName->setEditable(true);
  shortcutName->setFrame(QRectF(340, h - 362, 114, 22));
  auto* test = pane::pushButton<VKMButtonBT>(nib, view, QStringLiteral("Test"), QRectF(230, h - 392, 90, 26));

  // Without an owner the pane is still complete as a view, but no outlet is set and no action
  // connected.
  if (!owner) return view;
  // The tables are handed over as bare outlets; no selection handler is attached to them here.
  owner->preferencesModuleTableView = moduleTable;
  owner->preferencesNotificationTableView = notifyTable;
  // This box and the module name box share one action, so that handler cannot assume which of the
  // two was changed.
  pane::connectControl(owner, owner->showMainBTIcon, glyph, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->showModuleName, name, &Owner::actionSelectShowLabel3Letters);
  pane::connectControl(owner, owner->disableConnectionDisconnection, disable,
                       &Owner::actionDisableConnectionDisconnection);
  pane::connectControl(owner, owner->deviceIconType, icon, &Owner::actionChangeIcons);
  pane::connectControl(owner, owner->deviceShowIcon, showIcon, &Owner::actionChangeIncludeIconDevice);
  pane::connectControl(owner, owner->deviceShowBatteryLevel, showBattery, &Owner::actionChangeShowBatteryDevice);
  pane::connectControl(owner, owner->deviceBatteryLevelType, batteryType, &Owner::actionChangeBatteryLevelType);
  // The outlet's name reads the other way round from its box: the box is titled "Hide in window",
  // so its on state means hidden, not shown.
  pane::connectControl(owner, owner->deviceShowInWindow, hide, &Owner::actionChangeWindowHideDevice);
  pane::connectControl(owner, owner->notifyConnect, connect, &Owner::actionNotifyConnect);
  pane::connectControl(owner, owner->notifyDisconnect, disconnect, &Owner::actionNotifyDisconnect);
  pane::connectControl(owner, owner->notifyLessthan, less, &Owner::actionNotifyLessThan);
  // Each level has two controls with separate actions, one for the box and one for its pop-up.
  // Keep the pairs matched: lessValue belongs to "Below" and moreValue to "Above".
  pane::connectControl(owner, owner->popupLessthan, lessValue, &Owner::actionNotifyLessThanValue);
  pane::connectControl(owner, owner->notifyMorethan, more, &Owner::actionNotifyMoreThan);
  pane::connectControl(owner, owner->popupMorethan, moreValue, &Owner::actionNotifyMoreThanValue);
  pane::connectControl(owner, owner->btnShotcutActive, shortcut, &Owner::actionNotifyWithShortcut);
  pane::connectControl(owner, owner->txtFieldShortcut, shortcutName, &Owner::actionShortcutName);
  // The test button carries no setting, so it gets an action but no outlet.
  pane::onUserChange(test, owner, &Owner::testRunAction);
  return view;
}

// Name, glyph and device strip; resizeView places them by the sub-items mask.
VKMStatusbarviewBT* menuBar(tv::NibLoading& nib, VKMColor* colors) {
  auto* view = nib.make<VKMStatusbarviewBT>();
  // Through the frame: the view sizes itself from it, possibly while it is
  // still hidden (a module switched off), when a plain resize has not reached it.
  view->setFrameSize(QSizeF(40, 22));
  // Starting frames from left to right: the name takes 0 to 10, the glyph starts at 11, and the
  // strip starts where the glyph ends. The strip begins with width 0, so it takes no room until it
  // is laid out with devices.
  auto* name = nib.make<VKMModuleNameStatusBarView>(QRectF(0, 0, 10, 22), view);
  auto* glyph = nib.make<VKMBlueToothIconView>(view);
  glyph->setFrame(QRectF(11, 0, VKMStatusbarviewBT::kGlyphWidth, 22));
  auto* strip = nib.make<VKMBlueToothDeviceContainerView>(view);
  strip->setFrame(QRectF(11 + VKMStatusbarviewBT::kGlyphWidth, 0, 0, 22));
  // The view reaches its parts only through these pointers, so a part created above but not
  // assigned here would be left out of its layout.
  view->colorObject = colors;
  view->label3LettersContainer = name;
  view->iconView = glyph;
  view->bluetoothDeviceContainer = strip;
  return view;
}

// The settings pane is built and handed over in every case. The remaining views follow only where
// the module shows them, so anything the settings pane needs must be created before the return.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<Owner> nib(loading);
  nib.handOverPanes(settingsPane(loading, nib.owner));
  if (!nib.showsViews()) return;
  // One colour object serves the menu-bar view and both panels, so they follow the same
  // appearance.
  auto* colors = nib.shared<VKMColor>();
  nib.menuBar(menuBar(loading, colors));
  nib.panels<VKMStatusbarCompactviewBT, VKMStatusbarExpandedviewBT>(colors);
  nib.owner->setPreferenceNotificationview(nib.alerts<VKMPreferenceNotificationviewBT>());
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerBT", build)
