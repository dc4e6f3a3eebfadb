/*
 * Connects the memory settings pane with the stored preferences and with the views. An action
 * reads its control, stores the value and announces it through preferenceChanged or
 * selectSubItemsDisplayed; loadPreferences goes the other way, setting the controls from the
 * stored values and then making the same announcements. The views therefore learn of a setting in
 * one way, whether it was clicked or loaded. The controller also listens to its own display-choice
 * notification to select the history series. updateViews is the separate path for readings:
 * history first, then the views.
 */
#include "modules/memory/VKMViewsControllerMEM.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/memory/VKMMEMKeys.h"
#include "modules/memory/VKMMEMValues.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Perform.h"
#include "platform/core/UserDefaults.h"

TV_REGISTER_CLASS(VKMViewsControllerMEM)

namespace {

using namespace vkm;

// The number travels as the notification's object; receivers read it back with toLongLong.
void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, QVariant(value)); }

}  // namespace

// The observers' lambdas hold a bare this, so they must be gone before the object is.
VKMViewsControllerMEM::~VKMViewsControllerMEM() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerMEM::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, mem::kMenuBarType, [this](const tv::Notification& n) { showMEMTypeDidChanged(n); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

// Also reached by this controller's own posts, so a click on a display matrix switches the graph
// too.
void VKMViewsControllerMEM::showMEMTypeDidChanged(const tv::Notification& n) {
  graphInfoDisplayed_ = n.object.toLongLong();
  if (grapharrayobj) grapharrayobj->setSelectedArrayToDisplay(graphInfoDisplayed_);
}

// What the notification carries is ignored: all settings are read again.
void VKMViewsControllerMEM::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

// Works in two steps: the control's class decides how the value is read, its identity decides
// which notification goes out. A null control, such as an unset outlet, is ignored.
void VKMViewsControllerMEM::preferenceChanged(QObject* control) {
  if (!control) return;
  qint64 value = 0;
  if (auto* matrix = qobject_cast<tv::Matrix*>(control))
    value = selectedCellTag(matrix);
  else if (auto* popup = qobject_cast<tv::PopUpButton*>(control))
    value = selectedTag(popup);
  else if (auto* button = qobject_cast<tv::Button*>(control))
    value = button->state();

  if (control == popupGaugeType)
    post(mem::kMenuBarGaugeType, value);
  else if (control == matrixButtonMenuBarText)
    post(mem::kMenuBarText, value);
  else if (control == buttonShowGraph)
    post(mem::kShowGraph, value);
  else if (control == matrixButtonMenuBarDisplay || control == matrixButtonMenuBarDisplayOldSchool)
    post(mem::kMenuBarType, value);
}

// Builds the mask from the controls, not from the stored value. With text shown, gauge on and name
// off it is 1 + 2 = 3. A missing checkbox counts as off.
qint64 VKMViewsControllerMEM::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (selectedCellTag(matrixButtonMenuBarText) != mem::kTextNone) mask |= mem::kSubItemText;
  if (showGauge && showGauge->state() != 0) mask |= mem::kSubItemGauge;
  if (showModuleName && showModuleName->state() != 0) mask |= mem::kSubItemName;
  post(mem::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsControllerMEM::showHideAsPerOldSchoolNewSchool() {
  const qint64 style = selectedTag(popupNewSchoolOldSchool);
  // Style 0 shows the new matrix and 1 the old one, so exactly one is visible for these two
  // values.
  if (matrixButtonMenuBarDisplayOldSchool) matrixButtonMenuBarDisplayOldSchool->setHidden(style != 1);
  if (matrixButtonMenuBarDisplay) matrixButtonMenuBarDisplay->setHidden(style != 0);
  post(mem::kOldSchoolNewSchool, style);
  // Each matrix has its own selection, so a change of style also changes the display choice in
  // force and must announce it.
  preferenceChanged(style != 0 ? matrixButtonMenuBarDisplayOldSchool.data() : matrixButtonMenuBarDisplay.data());
}

float VKMViewsControllerMEM::percTodisplayFor(qint64 choice) const {
  return choice >= 0 && choice <= 5 ? mem::percentFor(choice, modelData()) : 0.0f;
}

void VKMViewsControllerMEM::cleanMemory() { tv::perform(preferenceNotificationview(), "cleanMemory"); }

void VKMViewsControllerMEM::cleanMemoryFromButton() {
  tv::perform(preferenceNotificationview(), "cleanMemoryFromButton");
}

void VKMViewsControllerMEM::loadPreferences() {
  VKMPreferencesForModules* settings = vkmPreferencesDefault();
  const QString id = bundleIdentifier();
  // Without a settings object every lookup gives an invalid value, so the controls keep their
  // state and are still announced.
  auto stored = [&](const QString& key) { return settings ? settings->objectForKey(key, id) : QVariant(); };

  const QVariant style = stored(mem::kPrefOldSchoolNewSchool);
  if (style.isValid()) selectItemWithTag(popupNewSchoolOldSchool, style.toLongLong());
  // Runs even with no stored style, so that visibility matches the popup. It announces the choice
  // the matrix holds now; the stored one follows below.
  showHideAsPerOldSchoolNewSchool();

  // With no stored style, toLongLong gives 0 and the choice goes to the new-style matrix.
  const QVariant display = stored(mem::kPrefMenuBarDisplay);
  if (display.isValid()) {
    // The stored style decides which matrix the choice belongs to; the other
    // one shows its first choice.
    if (style.toLongLong() != 0) {
      selectCellWithTag(matrixButtonMenuBarDisplayOldSchool, display.toLongLong());
      selectCellWithTag(matrixButtonMenuBarDisplay, 0);
      preferenceChanged(matrixButtonMenuBarDisplayOldSchool);
    } else {
      selectCellWithTag(matrixButtonMenuBarDisplay, display.toLongLong());
      selectCellWithTag(matrixButtonMenuBarDisplayOldSchool, 4);
      preferenceChanged(matrixButtonMenuBarDisplay);
    }
  }

  const QVariant text = stored(mem::kPrefMenuBarText);
  if (text.isValid()) selectCellWithTag(matrixButtonMenuBarText, text.toLongLong());
  preferenceChanged(matrixButtonMenuBarText);

  const QVariant subItems = stored(mem::kPrefSubItemsDisplayed);
  // The default is gauge and name, 2 + 4 = 6, plus 1 for text unless the text choice is "none",
  // giving 7. The text matrix must be restored before this point.
  const qint64 mask = subItems.isValid()
                          ? subItems.toLongLong()
                          : 6 + (selectedCellTag(matrixButtonMenuBarText) != mem::kTextNone ? mem::kSubItemText : 0);
  if (showGauge) showGauge->setState((mask & mem::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & mem::kSubItemName) ? 1 : 0);
  // Only the gauge and name bits were copied to controls; the text bit is worked out again from
  // the text matrix, so the announced mask can differ from the stored one.
  selectSubItemsDisplayed();

  const QVariant graph = stored(mem::kPrefShowGraph);
  if (graph.isValid() && buttonShowGraph) buttonShowGraph->setState(tv::UserDefaults::boolValue(graph) ? 1 : 0);
  preferenceChanged(buttonShowGraph);

  const QVariant gauge = stored(mem::kPrefGaugeType);
  if (gauge.isValid()) selectItemWithTag(popupGaugeType, gauge.toLongLong());
  preferenceChanged(popupGaugeType);
}

// Does nothing when there is no settings object.
void VKMViewsControllerMEM::store(const QString& key, qint64 value) {
  if (VKMPreferencesForModules* settings = vkmPreferencesDefault()) settings->setObject(value, key, bundleIdentifier());
}

void VKMViewsControllerMEM::afterGlobalHop(std::function<void()> fn) {
  QPointer<VKMViewsControllerMEM> self(this);
  // The blocks hold a guarded pointer, because the controller may be deleted before they run. fn
  // usually captures a bare this, so the check must come before the call.
  tv::dispatch::globalAsync([self, fn = std::move(fn)] {
    tv::dispatch::mainAsync([self, fn] {
      if (self) fn();
    });
  });
}

void VKMViewsControllerMEM::actionMatrixButtonMenuBarDisplay(QObject*) {
  afterGlobalHop([this] {
    // Read after the hop, so what is stored is the selection at that time, not at the click.
    const qint64 choice = selectedCellTag(matrixButtonMenuBarDisplay);
    store(mem::kPrefMenuBarDisplay, choice);
    // Pressure is a percentage: a byte text goes back to percentage.
    if (choice == 0 && selectedCellTag(matrixButtonMenuBarText) == mem::kTextBytes) {
      // The text setting is changed, stored and announced before the display choice, so the
      // menu-bar view never draws pressure with a byte text.
      selectCellWithTag(matrixButtonMenuBarText, mem::kTextPercentage);
      store(mem::kPrefMenuBarText, mem::kTextPercentage);
      preferenceChanged(matrixButtonMenuBarText);
    }
    preferenceChanged(matrixButtonMenuBarDisplay);
  });
}

void VKMViewsControllerMEM::actionMatrixButtonMenuBarDisplayOldSchool(QObject*) {
  afterGlobalHop([this] {
    store(mem::kPrefMenuBarDisplay, selectedCellTag(matrixButtonMenuBarDisplayOldSchool));
    QPointer<VKMViewsControllerMEM> self(this);
    // The announcement takes one more turn of the main queue after storing, hence a second guard.
    tv::dispatch::mainAsync([self] {
      if (self) self->preferenceChanged(self->matrixButtonMenuBarDisplayOldSchool);
    });
  });
}

void VKMViewsControllerMEM::actionMatrixButtonMenuBarText(QObject*) {
  // Bytes are refused while the new style shows pressure.
  if (selectedCellTag(matrixButtonMenuBarDisplay) == 0 && selectedTag(popupNewSchoolOldSchool) == 0 &&
      selectedCellTag(matrixButtonMenuBarText) == mem::kTextBytes)
    selectCellWithTag(matrixButtonMenuBarText, mem::kTextPercentage);
  // Stored after the correction above, so a refused byte choice is saved as percentage.
  store(mem::kPrefMenuBarText, selectedCellTag(matrixButtonMenuBarText));
  // The mask depends on the text choice and has to be stored with it: "none" with gauge and name
  // on gives 6.
  store(mem::kPrefSubItemsDisplayed, selectSubItemsDisplayed());
  preferenceChanged(matrixButtonMenuBarText);
}

void VKMViewsControllerMEM::actionButtonShowGraph(QObject*) {
  store(mem::kPrefShowGraph, buttonShowGraph ? buttonShowGraph->state() : 0);
  preferenceChanged(buttonShowGraph);
}

void VKMViewsControllerMEM::actionSelectShowLabel3Letters(QObject*) {
  // One mask covers name and gauge, so both checkboxes share this action.
  afterGlobalHop([this] { store(mem::kPrefSubItemsDisplayed, selectSubItemsDisplayed()); });
}

void VKMViewsControllerMEM::actionSelectShowGauge(QObject* sender) { actionSelectShowLabel3Letters(sender); }

void VKMViewsControllerMEM::actionSelectOldSchoolNewSchool(QObject*) {
  // Read before the hop, so the stored style is the one announced below even if the popup changes
  // meanwhile.
  const qint64 style = selectedTag(popupNewSchoolOldSchool);
  afterGlobalHop([this, style] { store(mem::kPrefOldSchoolNewSchool, style); });
  showHideAsPerOldSchoolNewSchool();
}

void VKMViewsControllerMEM::actionSelectGaugeType(QObject*) {
  const qint64 tag = selectedTag(popupGaugeType);
  afterGlobalHop([this, tag] { store(mem::kPrefGaugeType, tag); });
  preferenceChanged(popupGaugeType);
}

void VKMViewsControllerMEM::updateViews() {
  // A widget shows none of the module's views.
  if (isTodayExtention()) return;
  if (VKMGraphArraysMEM* graphs = grapharrayobj) {
    // Every series grows on every refresh, whether or not a panel is open.
    const QVariantMap data = modelData();
    // Method numbers run one ahead of the choices: addNewValue takes choice 0 and addNewValue6
    // choice 5. Choices 6 and 7 have no series.
    graphs->addNewValue(mem::percentFor(0, data));
    graphs->addNewValue2(mem::percentFor(1, data));
    graphs->addNewValue3(mem::percentFor(2, data));
    graphs->addNewValue4(mem::percentFor(3, data));
    graphs->addNewValue5(mem::percentFor(4, data));
    graphs->addNewValue6(mem::percentFor(5, data));
  }
  // Comes after the history, so a view redrawn here already finds the new points. Any of the views
  // may be absent.
  if (VKMGenericStatusbarview* v = statusbarview()) v->updateView();
  if (VKMGenericStatusbarCompactExpandedView* v = statusbarcompactview()) v->updateView();
  if (VKMGenericStatusbarCompactExpandedView* v = statusbarExpandedview()) v->updateView();
  if (VKMGenericPreferenceNotificationview* pane = preferenceNotificationview()) pane->updateNotificationStatus();
}
