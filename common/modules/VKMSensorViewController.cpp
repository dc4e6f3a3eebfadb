/*
 * Ties the sensor modules' settings controls to stored values, announcements and the history
 * graph. Loading runs from the store to the controls and then out as notifications, while a user's
 * change runs from the control to the store. The text, gauge and name controls share one bit mask,
 * rebuilt from the controls' current state each time. A refresh reads modelData in a block on the
 * main queue, adds a history point, redraws the views and rebuilds a visible pop-up whose sensors
 * differ. takeSharedControls has to run before loadPreferences for stored values to reach the
 * controls.
 */
#include "common/modules/VKMSensorViewController.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/VKMSensorListPanel.h"
#include "common/services/VKMSensorEntries.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

VKMSensorViewController::VKMSensorViewController(Keys keys) : keys_(std::move(keys)) {}

VKMSensorViewController::~VKMSensorViewController() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMSensorViewController::post(const QString& name, qint64 value) {
  tv::NotificationCenter::defaultCenter().post(name, value);
}

void VKMSensorViewController::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, keys_.needToUpdatePopUp, [this](const tv::Notification&) { updatePopUpSelected(); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived, [this](const tv::Notification&) { loadPreferences(); });
}

// Loading and the pop-up's action both end here. An unchanged key stops early, so reloading the
// same settings does not call the module's hook again.
void VKMSensorViewController::setSelectedForMenuBar(const QString& key) {
  if (key == selectedForMenuBar_) return;
  selectedForMenuBar_ = key;
  selectedForMenuBarDidChange(key);
}

void VKMSensorViewController::takeSharedControls(const Controls& c) {
  namespace pane = vkm::pane;
  popBtnDiskToDisplayInMenuBar = c.sensors;
  matrixButtonMenuBarText = c.text;
  showModuleName = c.name;
  showGauge = c.gauge;
  popupGaugeType = c.gaugeType;
  btnShowGraph = c.graph;
  using Self = VKMSensorViewController;
  // A pane may leave controls out: a null one is not connected.
  if (c.text) pane::onUserChange(c.text, this, &Self::actionMatrixButtonMenuBarText);
  if (c.name) pane::onUserChange(c.name, this, &Self::actionSelectShowLabel3Letters);
  if (c.gauge) pane::onUserChange(c.gauge, this, &Self::actionSelectShowGauge);
  if (c.graph) pane::onUserChange(c.graph, this, &Self::actionSelectShowGraph);
  if (c.gaugeType) pane::onUserChange(c.gaugeType, this, &Self::actionSelectGaugeType);
  if (c.sensors) pane::onUserChange(c.sensors, this, &Self::actionChangeFansForMenuBar);
}

// The text cell is set before the mask is rebuilt, because the mask's text bit comes from that
// cell and not from the stored mask. A stored mask of 5 (text and name) clears the gauge box and
// ticks the name box; if the stored text cell is the hiding one, 4 is announced instead of 5.
void VKMSensorViewController::loadPreferences() {
  qint64 v = 0;
  if (storedIntegerSetting(keys_.prefMenuBarText, &v)) vkm::selectCellWithTag(matrixButtonMenuBarText, v);
  preferenceChanged(matrixButtonMenuBarText);
  // The sub-items are applied once the graph is.
  qint64 mask = keys_.defaultSubItems;
  storedIntegerSetting(keys_.prefSubItems, &mask);
  bool graph = false;
  storedBoolSetting(keys_.prefShowGraph, &graph);
  if (btnShowGraph) btnShowGraph->setState(graph ? 1 : 0);
  preferenceChanged(btnShowGraph);
  if (showGauge) showGauge->setState((mask & kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & kSubItemName) ? 1 : 0);
  selectSubItemsDisplayed();
  // The sensor the menu bar shows; the model follows through the binding.
  const QVariant selected = storedSetting(keys_.prefSelected);
  // A missing or non-string value leaves the current selection alone.
  if (selected.typeId() == QMetaType::QString) setSelectedForMenuBar(selected.toString());
  if (storedIntegerSetting(keys_.prefGaugeType, &v)) vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);
}

void VKMSensorViewController::preferenceChanged(QObject* control) {
  if (!control) return;
  QString name;
  if (control == btnShowGraph)
    name = keys_.showGraph;
  else if (control == popupGaugeType)
    name = keys_.menuBarGaugeType;
  else if (control == matrixButtonMenuBarText)
    name = keys_.menuBarText;
  if (!name.isEmpty()) post(name, valueOfControl(control));
}

qint64 VKMSensorViewController::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::selectedCellTag(matrixButtonMenuBarText) != keys_.textHiddenTag) mask |= kSubItemText;
  if (showGauge && showGauge->state()) mask |= kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= kSubItemName;
  post(keys_.iconSubItemsChanged, mask);
  return mask;
}

void VKMSensorViewController::actionChangeFansForMenuBar(QObject*) {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  // The item's tooltip carries the sensor key, since the title is only for display. An item
  // without a key changes and stores nothing.
  const QString key = popup ? vkm::itemToolTip(popup, popup->currentIndex()) : QString();
  if (key.isEmpty()) return;
  storeFromGlobalQueue(key, keys_.prefSelected, [this, key] { setSelectedForMenuBar(key); });
}

void VKMSensorViewController::actionMatrixButtonMenuBarText(QObject*) {
  storeSetting(vkm::selectedCellTag(matrixButtonMenuBarText), keys_.prefMenuBarText);
  // The text choice touches two settings, its own tag and the mask's text bit. With gauge and name
  // ticked, moving to the hiding cell takes the mask from 7 to 6.
  storeSetting(selectSubItemsDisplayed(), keys_.prefSubItems);
  preferenceChanged(matrixButtonMenuBarText);
}

void VKMSensorViewController::actionSelectShowLabel3Letters(QObject*) {
  // The mask is computed inside the block, so it is built from the controls as they stand when the
  // block runs.
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), keys_.prefSubItems); });
}

void VKMSensorViewController::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), keys_.prefSubItems); });
}

void VKMSensorViewController::actionSelectShowGraph(QObject*) {
  preferenceChanged(btnShowGraph);
  // Unlike the mask, this state is read before the hop, so the value stored is the one at the time
  // of the click.
  const qint64 state = btnShowGraph ? btnShowGraph->state() : 0;
  afterGlobalHop([this, state] { storeSetting(state, keys_.prefShowGraph); });
}

void VKMSensorViewController::actionSelectGaugeType(QObject*) {
  preferenceChanged(popupGaugeType);
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  afterGlobalHop([this, tag] { storeSetting(tag, keys_.prefGaugeType); });
}

void VKMSensorViewController::updatePopUpSelected() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  // Kept for updateViews, which compares it with the keys of a later record. Map keys come sorted,
  // so new readings for the same sensors do not cause a rebuild; an added or removed sensor does.
  popUpDataKeys_ = modelData().keys();
  popup->clear();
  for (const auto& [title, key] : popUpItems()) {
    popup->addItem(title);
    popup->setItemData(popup->count() - 1, key, Qt::ToolTipRole);
  }
  // A choice the list does not hold (a sensor gone for now) leaves the
  // pop-up's own selection, its first item, as a pop-up filled anew has it;
  // the stored choice stays as it is.
  popup->setCurrentIndex(popup->count() > 0 ? 0 : -1);
  // Nothing chosen is the model's default, not an empty pop-up.
  const QString chosen = selectedForMenuBar_.isEmpty() ? keys_.defaultChoice : selectedForMenuBar_;
  // If two items carry the same key, the first one is selected.
  for (int i = 0; i < popup->count(); ++i)
    if (vkm::itemToolTip(popup, i) == chosen) {
      popup->setCurrentIndex(i);
      break;
    }
}

void VKMSensorViewController::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    if (isTodayExtention()) return;  // no view of these modules is shown in a widget
    const QVariantMap data = modelData();
    if (grapharrayobj && (keys_.historyWhileEmpty || !data.isEmpty())) {
      // An absent entry gives an empty map, which always takes the percentage branch below.
      const QVariantMap selected = data.value(keys_.selectedEntry).toMap();
      const bool readings =
          keys_.graphReadingWithoutMaximum && !selected.isEmpty() && !vkm::sensors::hasMaximum(selected);
      if (readings != graphingReadings_) {
        // Readings and percentages share no scale: the history starts over.
        graphingReadings_ = readings;
        // The flag starts false, so a sensor graphed by percentage from the start never clears the
        // history here. All three panels get the new scale, although only one of the two expanded
        // outlets is redrawn below.
        grapharrayobj->initArrays();
        for (auto* view : {statusbarcompactview(), statusbarExpandedview(), statusbarExpandedViewXCODEFBUG()})
          if (auto* panel = qobject_cast<VKMSensorListPanel*>(view)) panel->setGraphScaledToItsValues(readings);
      }
      // The percentage is held as a fraction: 0.42 goes into the history as 42, while a reading is
      // added unscaled.
      grapharrayobj->addNewValue(readings ? vkm::sensors::value(selected)
                                          : vkm::sensors::value(selected, vkm::sensors::kPercentage) * 100.0f);
    }
    if (auto* v = statusbarview()) v->updateView();
    // The alternative outlet of the own-window panel wins when it is connected.
    for (auto* v : {statusbarcompactview(), statusbarExpandedViewXCODEFBUG() ? statusbarExpandedViewXCODEFBUG()
                                                                            : statusbarExpandedview()}) {
      if (!v) continue;
      // Set before updateView so that this redraw already uses the current answer.
      if (auto* panel = qobject_cast<VKMSensorListPanel*>(v)) panel->setHelperAnsweredWithNone(helperAnsweredWithNone_);
      v->updateView();
    }
    if (auto* v = preferenceNotificationview()) v->updateNotificationStatus();
    // The pane was shown before these sensors came (the helper's first reply).
    if (popBtnDiskToDisplayInMenuBar && popBtnDiskToDisplayInMenuBar->isVisible() && data.keys() != popUpDataKeys_)
      updatePopUpSelected();
  });
}
