/*
 * Builds the CPU alerts pane, loads and stores its settings, and decides when to warn about a busy
 * process or a changed graphics card. The model supplies the pids above the threshold, and
 * updateNotificationStatus times how long each stays on that list. The threshold travels the other
 * way, posted as a notification whenever the settings are loaded or the user picks another value.
 * awakeFromNib sets the timers and the card type to their starting state.
 */
#include "modules/cpu/VKMPreferenceNotificationview.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/YRFormat.h"
#include "common/services/YRProcessInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMTextFieldCPU.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"

#include <QFileInfo>
#include <QPointer>

namespace {

// Keys of the stored settings; changing one would orphan the values users have already saved.
const QString kIsNotifyMoreThan = QStringLiteral("isNotifyMoreThan");
const QString kNotifyMoreThanValue = QStringLiteral("NotifyMoreThanValue");
const QString kNotifyTimeValueMoreThan = QStringLiteral("NotifyTimeValueMoreThan");
const QString kGfxGPUCardSwitch = QStringLiteral("gfxGPUCardSwitch");

// Waits and spacings are elapsed time, untouched by a change of the clock.
double now() { return tv::Clock::current().monotonic(); }

}  // namespace

VKMPreferenceNotificationview::VKMPreferenceNotificationview(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 150);
}

void VKMPreferenceNotificationview::buildContent() {
  namespace pane = vkm::pane;
  using Button = VKMButtonCPU;
  using PopUp = VKMPopUpButtonCPU;
  btnNotifyMoreThan =
      pane::checkBox<Button>(this, QStringLiteral("Notify when a process uses more than"), QRectF(16, 118, 250, 20));
  std::vector<std::pair<QString, qint64>> percents;
  // The tag is the percentage itself, so the selected tag serves directly as the threshold. Values
  // above 100 make sense because a process can keep several cores busy.
  for (qint64 p : {10, 20, 30, 50, 70, 90, 100, 150, 200}) percents.emplace_back(QStringLiteral("%1%").arg(p), p);
  popNotifyMoreThanValue = pane::taggedPopUp<PopUp>(this, QRectF(270, 116, 80, 24), percents);
  pane::caption<VKMTextFieldCPU>(this, QStringLiteral("during"), QRectF(36, 90, 60, 20));
  // Here the tags are minutes, which updateNotificationStatus multiplies by 60.
  popTimeWhereValueMoreThan = pane::taggedPopUp<PopUp>(this, QRectF(100, 88, 120, 24),
                                                       {{QStringLiteral("1 minute"), 1},
                                                        {QStringLiteral("2 minutes"), 2},
                                                        {QStringLiteral("5 minutes"), 5},
                                                        {QStringLiteral("10 minutes"), 10},
                                                        {QStringLiteral("15 minutes"), 15},
                                                        {QStringLiteral("30 minutes"), 30},
                                                        {QStringLiteral("60 minutes"), 60}});
  makeShortcutRow<Button>(36, 56, btnShotcutActive, txtFieldShortcut);
  btnNotifygfxGPUCardSwitch =
      pane::checkBox<Button>(this, QStringLiteral("Notify when the graphics card changes"), QRectF(16, 20, 300, 20));

  using Self = VKMPreferenceNotificationview;
  // Connected after the controls exist, since the pointers are filled in above.
  pane::onUserChange(btnNotifyMoreThan.data(), this, &Self::actionNotifyMoreThan);
  pane::onUserChange(popNotifyMoreThanValue.data(), this, &Self::actionNotifyMoreThanValue);
  pane::onUserChange(popTimeWhereValueMoreThan.data(), this, &Self::actionTimeWhereValueMoreThan);
  pane::onUserChange(btnNotifygfxGPUCardSwitch.data(), this, &Self::actionNotifyGfxGPUCardSwitch);
}

void VKMPreferenceNotificationview::awakeFromNib() {
  VKMGenericPreferenceNotificationview::awakeFromNib();
  minTimeToRespectBetween2Notif_ = 120.0;
  // Counting from now holds back the first alert until the minimum spacing of 120 seconds has
  // passed.
  lastNotif_ = now();
  dicoMonitored_.clear();
  // -1 marks a card type not known yet; setGpuType stays silent when it leaves this value.
  gpuType_ = -1;
}

void VKMPreferenceNotificationview::loadPreferences() {
  loadCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue, popTimeWhereValueMoreThan});
  const QVariant threshold = storedSetting(kNotifyMoreThanValue);
  // Without a stored setting the threshold is 30%.
  vkm::selectItemWithTag(popNotifyMoreThanValue, threshold.isValid() ? threshold.toLongLong() : 30);
  // Must follow the selection, because it posts the tag selected at that moment.
  notifyThresholdValue();
  const QVariant duration = storedSetting(kNotifyTimeValueMoreThan);
  // Without a stored setting the duration is 10 minutes.
  vkm::selectItemWithTag(popTimeWhereValueMoreThan, duration.isValid() ? duration.toLongLong() : 10);
  loadCheckBox(kGfxGPUCardSwitch, btnNotifygfxGPUCardSwitch);
  loadShortcutRow();
}

void VKMPreferenceNotificationview::actionNotifyMoreThan(QObject*) {
  storeCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue, popTimeWhereValueMoreThan});
}

void VKMPreferenceNotificationview::actionNotifyMoreThanValue(QObject*) {
  // The model learns the new threshold at once, through its observer.
  notifyThresholdValue();
  storeSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
}

void VKMPreferenceNotificationview::actionTimeWhereValueMoreThan(QObject*) {
  storeSelectedTag(kNotifyTimeValueMoreThan, popTimeWhereValueMoreThan);
}

void VKMPreferenceNotificationview::actionNotifyGfxGPUCardSwitch(QObject*) {
  storeCheckBox(kGfxGPUCardSwitch, btnNotifygfxGPUCardSwitch);
}

void VKMPreferenceNotificationview::notifyThresholdValue() {
  tv::NotificationCenter::defaultCenter().post(cpu::kNotificationThresholdDidChange,
                                               QVariant(vkm::selectedTag(popNotifyMoreThanValue)));
}

// Counts as off as long as the check box has not been built.
bool VKMPreferenceNotificationview::isActivated() const { return btnNotifyMoreThan && btnNotifyMoreThan->state() != 0; }

float VKMPreferenceNotificationview::currentThresholdValue() const {
  return static_cast<float>(vkm::selectedTag(popNotifyMoreThanValue));
}

// Uses the file name of the executable, and gives an empty name when its path cannot be read.
QString VKMPreferenceNotificationview::processNameForPid(int pid) {
  const QString path = YRProcessInfo::processPathExeForPid(pid);
  return path.isEmpty() ? QString() : QFileInfo(path).fileName();
}

// Runs one pass over the processes above the threshold: start timers for new pids, drop those no
// longer listed, then alert for at most one that has stayed long enough. A call made while a pass
// is running returns at once.
void VKMPreferenceNotificationview::updateNotificationStatus() {
  if (!isActivated() || isProcessing_) return;
  isProcessing_ = true;
  const double duration = static_cast<double>(vkm::selectedTag(popTimeWhereValueMoreThan));
  // Taken before the new pids go in, so the removal loop below looks at earlier entries alone.
  const QList<qint64> known = dicoMonitored_.keys();
  QList<qint64> current;
  for (const QVariant& v : modelData().value(cpu::kProcessesForNotification).toList()) current.append(v.toLongLong());
  const double t = now();
  // A pid already present keeps its first time, which is what makes the duration add up across
  // passes.
  for (qint64 pid : std::as_const(current))
    if (!dicoMonitored_.contains(pid)) dicoMonitored_.insert(pid, t);
  // A process that drops below the threshold loses its timer and starts from zero if it comes
  // back.
  for (qint64 pid : known)
    if (!current.contains(pid)) dicoMonitored_.remove(pid);
  for (auto it = dicoMonitored_.cbegin(); it != dicoMonitored_.cend(); ++it) {
    // With 10 minutes selected, a pid must have been listed for more than 600 seconds, and the
    // last alert must be more than 120 seconds old.
    if (t - it.value() > duration * 60.0 && t - lastNotif_ > minTimeToRespectBetween2Notif_) {
      const qint64 pid = it.key();
      const QString who = YRFormat::fillFormat(QStringLiteral("%@ [%@]"),
                                               {processNameForPid(static_cast<int>(pid)), QString::number(pid)});
      showNotification(YRFormat::fillFormat(VKMLoc(QStringLiteral("%@ is using too much CPU")), {who}));
      runShortcutIfNeeded();
      // Forgetting the pid restarts its timer: if it stays busy, the next pass adds it again and a
      // full duration must go by before another alert.
      dicoMonitored_.remove(pid);
      lastNotif_ = t;
      // The removal above invalidates the iterator, so the loop has to end here. Other pids keep
      // their timers for later passes.
      break;
    }
  }
  isProcessing_ = false;
}

void VKMPreferenceNotificationview::setGfxGPUCardInUse(bool inUse) {
  gfxGPUCardInUse_ = inUse;
  // The check box is shown just when there is a card switch to report.
  if (btnNotifygfxGPUCardSwitch) btnNotifygfxGPUCardSwitch->setHidden(!inUse);
}

void VKMPreferenceNotificationview::setGpuType(qint64 type) {
  if (type == gpuType_) return;
  const qint64 previous = gpuType_;
  // Recorded even when the alert is off, so turning it on later does not report an old change.
  gpuType_ = type;
  if (previous == -1) return;  // the card in use at start is not news
  // 0 is the integrated card and other values the discrete one, the same split the menu-bar badge
  // uses.
  if (btnNotifygfxGPUCardSwitch && btnNotifygfxGPUCardSwitch->state() != 0)
    showNotificationForGPUType(VKMLoc(type == 0 ? QStringLiteral("Integrated GPU card now in use")
                                                : QStringLiteral("Discrete GPU card now in use")));
}
