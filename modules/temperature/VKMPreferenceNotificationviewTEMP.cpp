/*
 * Runs the temperature alert and the settings pane that controls it. buildContent() makes the
 * controls, awakeFromNib() fills the pop-ups and starts the waiting time, and loadPreferences()
 * then selects what was stored; user changes are written back by the actions. On each
 * updateNotificationStatus() call the hottest sensor of the chosen group is compared with the
 * chosen threshold. Thresholds and readings are compared in Celsius, and the unit affects only the
 * text shown.
 */
#include "modules/temperature/VKMPreferenceNotificationviewTEMP.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/YRFormat.h"
#include "common/services/VKMSensorEntries.h"
#include "modules/temperature/VKMModuleModelTEMP.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "modules/temperature/VKMTextFieldTEMP.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"

TV_REGISTER_CLASS(VKMPreferenceNotificationviewTEMP)

namespace {

const QString kIsNotifyMoreThan = QStringLiteral("isNotifyMoreThan");
// Holds the pop-up's tag, which is an index into `temps`, not a number of degrees. Reordering
// `temps` would change the meaning of settings already stored.
const QString kNotifyMoreThanValue = QStringLiteral("NotifyMoreThanValue");
const QString kSelectedTEMPForNotification = QStringLiteral("selectedTEMPForNotification");

// Spacing is elapsed time: setting the wall clock must not move it.
double elapsedNow() { return tv::Clock::current().monotonic(); }

}  // namespace

VKMPreferenceNotificationviewTEMP::VKMPreferenceNotificationviewTEMP(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 130);
}

// Both pop-ups are created empty here, because their items depend on the translated texts and the
// unit and are added in awakeFromNib().
void VKMPreferenceNotificationviewTEMP::buildContent() {
  namespace pane = vkm::pane;
  using PopUp = VKMPopUpButtonTEMP;
  btnNotifyMoreThan = pane::checkBox<VKMButtonTEMP>(this, QStringLiteral("Notify when the temperature is above"),
                                                    QRectF(16, 98, 260, 20));
  popNotifyMoreThanValue = pane::taggedPopUp<PopUp>(this, QRectF(280, 96, 90, 24));
  pane::caption<VKMTextFieldTEMP>(this, QStringLiteral("for the"), QRectF(36, 70, 60, 20));
  popBtnDiskToDisplayInMenuBar = pane::taggedPopUp<PopUp>(this, QRectF(100, 68, 250, 24));
  makeShortcutRow<VKMButtonTEMP>(36, 30, btnShotcutActive, txtFieldShortcut);

  using Self = VKMPreferenceNotificationviewTEMP;
  pane::onUserChange(btnNotifyMoreThan.data(), this, &Self::actionNotifyMoreThan);
  pane::onUserChange(popNotifyMoreThanValue.data(), this, &Self::actionNotifyMoreThanValue);
  pane::onUserChange(popBtnDiskToDisplayInMenuBar.data(), this, &Self::actionChangeFansForMenuBar);
}

void VKMPreferenceNotificationviewTEMP::awakeFromNib() {
  VKMGenericPreferenceNotificationview::awakeFromNib();
  buildCPUSensors();
  updatePopUpSelectedTemp();
  updatePopUpTempValues();
  minTimeToRespectBetween2Notif_ = 120.0;
  // Counting starts now, so even the first alert has to wait until more than 120 seconds have
  // passed since the pane woke.
  lastNotif_ = elapsedNow();
  tv::NotificationCenter::defaultCenter().addObserver(
      this, temp::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
}

void VKMPreferenceNotificationviewTEMP::buildCPUSensors() {
  arrayOfCPUSensors_ = VKMModuleModelTEMP::arrayOfCPUSensors();
  cpuSensors_ = QSet<QString>(arrayOfCPUSensors_.cbegin(), arrayOfCPUSensors_.cend());
}

// Refilling drops the current selection and does not restore it, so loadPreferences() has to run
// afterwards to bring back the stored sensor choice.
void VKMPreferenceNotificationviewTEMP::updatePopUpSelectedTemp() {
  tv::PopUpButton* popup = popBtnDiskToDisplayInMenuBar;
  if (!popup) return;
  popup->clear();
  vkm::addTaggedItems(popup, {{VKMLoc(QStringLiteral("CPU with highest Temperature")), 0},
                              {VKMLoc(QStringLiteral("Sensor with highest Temperature")), 1}});
  popup->setItemData(0, temp::kMaxCPUTempValue, Qt::ToolTipRole);
  popup->setItemData(1, temp::kMaxTempValue, Qt::ToolTipRole);
}

QString VKMPreferenceNotificationviewTEMP::stringFormat() const {
  return VKMLoc(tempUnitType_ != 0 ? QStringLiteral("%.0f°F") : QStringLiteral("%.0f°C"));
}

QString VKMPreferenceNotificationviewTEMP::displayed(double celsius) const {
  const double shown = tempUnitType_ == 1 ? vkm::sensors::celciusToFarenheit(celsius) : celsius;
  return YRFormat::fillFormat(stringFormat(), {shown});
}

void VKMPreferenceNotificationviewTEMP::updatePopUpTempValues() {
  tv::PopUpButton* popup = popNotifyMoreThanValue;
  if (!popup) return;
  popup->clear();
  std::vector<std::pair<QString, qint64>> items;
  // The tag is the index of the threshold, which lets updateNotificationStatus() get the Celsius
  // number back without parsing the displayed text.
  for (size_t tag = 0; tag < temps.size(); ++tag) items.emplace_back(displayed(temps[tag]), qint64(tag));
  vkm::addTaggedItems(popup, items);
  // Clearing the pop-up lost its selection, so the stored tag is selected again, for instance
  // after a change of unit.
  loadSelectedTemp();
}

void VKMPreferenceNotificationviewTEMP::loadSelectedTemp() {
  const QVariant tag = storedSetting(kNotifyMoreThanValue);
  // With nothing stored the first threshold, tag 0, is selected.
  vkm::selectItemWithTag(popNotifyMoreThanValue, tag.isValid() ? tag.toLongLong() : 0);
}

void VKMPreferenceNotificationviewTEMP::menuBarUnitTempDidChange(const tv::Notification& notification) {
  // The new unit must be set before the refill, since displayed() reads it for each item. The
  // stored threshold keeps its tag and so its Celsius value.
  tempUnitType_ = notification.object.toLongLong();
  updatePopUpTempValues();
}

void VKMPreferenceNotificationviewTEMP::loadPreferences() {
  loadCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
  const QVariant sensor = storedSetting(kSelectedTEMPForNotification);
  vkm::selectItemWithTag(popBtnDiskToDisplayInMenuBar, sensor.isValid() ? sensor.toLongLong() : 0);
  loadShortcutRow();
  loadSelectedTemp();
}

void VKMPreferenceNotificationviewTEMP::actionNotifyMoreThan(QObject*) {
  storeCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
}

void VKMPreferenceNotificationviewTEMP::actionNotifyMoreThanValue(QObject*) {
  storeSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
}

// Despite its name, this stores the sensor group watched for the alert: tag 0 for the processor
// sensors, 1 for all sensors.
void VKMPreferenceNotificationviewTEMP::actionChangeFansForMenuBar(QObject*) {
  storeSelectedTag(kSelectedTEMPForNotification, popBtnDiskToDisplayInMenuBar);
}

QString VKMPreferenceNotificationviewTEMP::updateKeyForNotificationTemperature() const {
  const bool anySensor = vkm::selectedTag(popBtnDiskToDisplayInMenuBar) != 0;
  // A null set lifts the restriction to processor keys. The result is empty when no sensor in the
  // group qualifies.
  return VKMModuleModelTEMP::hottestKey(modelData(), anySensor ? nullptr : &cpuSensors_);
}

void VKMPreferenceNotificationviewTEMP::updateNotificationStatus() {
  // Nothing is checked while the option is off. The flag also turns away a call that arrives while
  // another is still in progress, so one reading can't give two alerts.
  if (!btnNotifyMoreThan || btnNotifyMoreThan->state() == 0 || isProcessing_) return;
  isProcessing_ = true;
  const double now = elapsedNow();
  // The wait must be strictly exceeded: after an alert at 500 seconds, a check at 620 is still too
  // early and one at 620.5 goes ahead.
  if (now - lastNotif_ > minTimeToRespectBetween2Notif_) {
    const QVariantMap entry = modelData().value(updateKeyForNotificationTemperature()).toMap();
    const double value = vkm::sensors::value(entry);
    const qint64 tag = vkm::selectedTag(popNotifyMoreThanValue);
    // A tag outside the table falls back to index 0, so an odd stored value or a missing selection
    // can't read past the end.
    const double threshold = temps[size_t(tag >= 0 && size_t(tag) < temps.size() ? tag : 0)];
    // A reading equal to the threshold gives no alert.
    if (value > threshold) {
      showNotification(YRFormat::fillFormat(QStringLiteral("%@ : %@"),
                                            {entry.value(vkm::sensors::kTitle).toString(), displayed(value)}));
      runShortcutIfNeeded();
      // Only an alert restarts the wait. A check that finds the temperature low leaves the time
      // alone, so the next high reading is reported at once.
      lastNotif_ = now;
    }
  }
  // Every path past the guard must reach this line; a return added above it would leave the flag
  // set and stop all later alerts.
  isProcessing_ = false;
}
