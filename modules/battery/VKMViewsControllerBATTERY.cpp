/*
 * Connects the battery settings pane to the stored settings and redraws the module's views.
 * loadPreferences puts stored values into the controls and announces each control's value. A user
 * action takes the same path in reverse: storeAndAnnounce reads the control, queues its
 * notification and stores the value. Both directions go through selectedMattrixButtonState, which
 * picks the notification by comparing the control with the outlets, so the outlets must be
 * connected first. Refreshes arrive through updateViews, which also feeds the charge history at a
 * limited rate.
 */
#include "modules/battery/VKMViewsControllerBATTERY.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/YRSytemTemperatureSettting.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMModuleHealthModelBATTERY.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

TV_REGISTER_CLASS(VKMViewsControllerBATTERY)

namespace {

// Guards temperatureOverride, which is static state shared by all controllers.
QMutex overrideMutex;
std::optional<QString> temperatureOverride;

}  // namespace

VKMViewsControllerBATTERY::~VKMViewsControllerBATTERY() {
  // The registered handler captures a bare this, so the entry must not outlive the controller.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMViewsControllerBATTERY::viewDidLoad() {
  VKMGenericViewController::viewDidLoad();
  registerNotification();
}

void VKMViewsControllerBATTERY::awakeFromNib() {
  VKMGenericViewController::awakeFromNib();
  // Offered only where the profiler can answer (an ARM machine with the tool).
  if (!VKMModuleHealthModelBATTERY::isProfilerAvailable()) {
    if (healthLabel) healthLabel->setHidden(true);
    if (healthType) healthType->setHidden(true);
  }
}

void VKMViewsControllerBATTERY::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  // Called from the nib's wake-up and again when the view loads: one entry only.
  center.removeObserver(this, vkm::kTodaySettingsChangedReceived);
  center.addObserver(this, vkm::kTodaySettingsChangedReceived,
                     [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

void VKMViewsControllerBATTERY::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

QString VKMViewsControllerBATTERY::systemTemperature() {
  {
    // The lock covers only the override; it is released before the locale is consulted. An
    // override that holds a null string still counts as set and is returned, meaning "no unit".
    QMutexLocker lock(&overrideMutex);
    if (temperatureOverride) return *temperatureOverride;
  }
  switch (YRSytemTemperatureSettting::temperatureSettingForLocale(QLocale())) {
    case 0:
      return QStringLiteral("Celsius");
    case 1:
      return QStringLiteral("Fahrenheit");
    default:
      return {};
  }
}

void VKMViewsControllerBATTERY::setSystemTemperatureForTesting(std::optional<QString> unit) {
  QMutexLocker lock(&overrideMutex);
  temperatureOverride = std::move(unit);
}

void VKMViewsControllerBATTERY::selectMattrixButton(tv::Matrix* matrix, qint64 tag) {
  vkm::selectCellWithTag(matrix, tag);
}

qint64 VKMViewsControllerBATTERY::selectedMattrixButtonState(QObject* control) {
  const qint64 value = valueOfControl(control);
  QString name;
  // A null control must stop here. Otherwise it would compare equal to the first outlet that is
  // itself null and announce a setting that has no control.
  if (!control) return value;
  if (control == showDisplayButton)
    name = bat::kIconStatusChanged;
  else if (control == temperatureButton)
    name = bat::kTemperatureUnitChanged;
  else if (control == showIconButton)
    name = bat::kShowIconChanged;
  else if (control == buttonShowGraph)
    name = bat::kShowGraph;
  else if (control == popupIconType)
    name = bat::kIconType;
  else if (control == healthType)
    name = bat::kHealthType;
  if (!name.isEmpty()) {
    // The block captures copies of the name and value, not the control, so it doesn't matter if
    // the control changes or goes away before the post runs.
    tv::dispatch::mainAsync([name, value] { tv::NotificationCenter::defaultCenter().post(name, QVariant(value)); });
  }
  return value;
}

void VKMViewsControllerBATTERY::loadPreferences() {
  qint64 stored = 0;
  if (storedIntegerSetting(bat::kPrefShowDisplay, &stored)) {
    selectMattrixButton(showDisplayButton, stored);
    selectedMattrixButtonState(showDisplayButton);
  }

  // A stored choice wins over the system's unit. With neither, the matrix keeps its current
  // selection and nothing is announced for it.
  if (storedIntegerSetting(bat::kPrefTemperatureDisplay, &stored)) {
    selectMattrixButton(temperatureButton, stored);
    selectedMattrixButtonState(temperatureButton);
  } else if (const QString unit = systemTemperature(); !unit.isNull()) {
    // The cell tags are 1 for Celsius and 0 for Fahrenheit, the reverse of the numbers
    // systemTemperature switches on, so the two must not be mixed.
    selectMattrixButton(temperatureButton, unit == QLatin1String("Celsius") ? 1 : 0);
    selectedMattrixButtonState(temperatureButton);
  }

  // The icon counts as shown unless a stored value says otherwise, which is why the result of the
  // lookup is not checked here.
  bool on = true;
  storedBoolSetting(bat::kPrefShowIcon, &on);
  if (showIconButton) showIconButton->setState(on ? 1 : 0);
  selectedMattrixButtonState(showIconButton);

  // The variable still holds the icon's value at this point. It is used only when the lookup
  // succeeds, so that value never reaches the graph button. The announcement is made either way,
  // with the button's current state.
  if (storedBoolSetting(bat::kPrefShowGraph, &on) && buttonShowGraph) buttonShowGraph->setState(on ? 1 : 0);
  selectedMattrixButtonState(buttonShowGraph);

  if (storedIntegerSetting(bat::kPrefIconType, &stored)) vkm::selectItemWithTag(popupIconType, stored);
  selectedMattrixButtonState(popupIconType);

  if (storedIntegerSetting(bat::kPrefHealthType, &stored)) vkm::selectItemWithTag(healthType, stored);
  selectedMattrixButtonState(healthType);
}

// The control is read when the block runs, not when the action fires, so the stored value is the
// latest one. The guarded pointer covers a control destroyed in between.
void VKMViewsControllerBATTERY::storeAndAnnounce(QObject* control, const QString& key) {
  QPointer<QObject> guarded(control);
  afterGlobalHop([this, guarded, key] {
    if (!guarded) return;
    // The argument is evaluated first, but it only queues the notification on the main queue. The
    // setting is therefore stored before observers on that queue hear of it.
    storeSetting(selectedMattrixButtonState(guarded), key);
  });
}

void VKMViewsControllerBATTERY::actionSelectBarDisplay(QObject*) {
  storeAndAnnounce(showDisplayButton, bat::kPrefShowDisplay);
}

void VKMViewsControllerBATTERY::actionSelectTemperature(QObject*) {
  storeAndAnnounce(temperatureButton, bat::kPrefTemperatureDisplay);
}

void VKMViewsControllerBATTERY::actionSelectShowGauge(QObject*) { storeAndAnnounce(showIconButton, bat::kPrefShowIcon); }

void VKMViewsControllerBATTERY::actionButtonShowGraph(QObject*) {
  storeAndAnnounce(buttonShowGraph, bat::kPrefShowGraph);
}

void VKMViewsControllerBATTERY::actionSelectIconType(QObject*) { storeAndAnnounce(popupIconType, bat::kPrefIconType); }

void VKMViewsControllerBATTERY::actionSelectHealthType(QObject*) {
  storeAndAnnounce(healthType, bat::kPrefHealthType);
}

float VKMViewsControllerBATTERY::valueForGrapth() const {
  // A missing capacity converts to 0, so it is recorded as an empty battery.
  return modelData().value(bat::kCurrentCapacity2).toFloat();
}

void VKMViewsControllerBATTERY::updateGraphValue() {
  if (grapharrayobj) grapharrayobj->addNewValue(valueForGrapth());
}

void VKMViewsControllerBATTERY::updateGraph() {
  const double now = tv::Clock::current().monotonic();
  // The comparison includes equality: after a sample at 1000 s, a call at 1600 s is still refused
  // and one at 1601 s is taken. The monotonic clock keeps changes of the wall clock from
  // disturbing the spacing.
  if (lastDate_ && now - *lastDate_ <= kGraphInterval) return;
  lastDate_ = now;
  updateGraphValue();
}

void VKMViewsControllerBATTERY::updateViews() {
  // A widget shows none of the module's views.
  if (isTodayExtention()) return;
  // Sampled before the views are updated, so a redraw in this pass can already include the new
  // value.
  updateGraph();
  if (VKMGenericStatusbarview* v = statusbarview()) v->updateView();
  if (VKMGenericStatusbarCompactExpandedView* v = statusbarcompactview()) v->updateView();
  if (VKMGenericStatusbarCompactExpandedView* v = statusbarExpandedview()) v->updateView();
  if (VKMGenericPreferenceNotificationview* pane = preferenceNotificationview()) pane->updateNotificationStatus();
}
