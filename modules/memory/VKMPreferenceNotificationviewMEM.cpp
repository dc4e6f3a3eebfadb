/*
 * Turns memory percentages into alerts and runs the clean-up. updateNotificationStatus compares
 * each sample with the chosen levels; a free-memory alert may call cleanMemory, which decides
 * whether a run is due and leaves starting the child to realActionToClean. The run ends in
 * childExited, or in endCleaning when no child could be started. isCleaningOnGoing_ ties these
 * together: while set it holds back alerts and further clean-ups, so every way out of a run has to
 * clear it.
 */
#include "modules/memory/VKMPreferenceNotificationviewMEM.h"

#include "common/kit/VKMControlTags.h"
#include "common/kit/VKMPaneControls.h"
#include "common/kit/YRFormat.h"
#include "common/services/YRProcessExtraManager.h"
#include "modules/memory/VKMMemoryCleanup.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/desktop/ScreenReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include <unistd.h>

TV_REGISTER_CLASS(VKMPreferenceNotificationviewMEM)

namespace {

namespace pane = vkm::pane;

// Each key serves both the load and the store of its control. A renamed key would leave the user's
// earlier choice unread.
const QString kIsNotifyLess = QStringLiteral("isNotifyLess");
const QString kNotifyLessValue = QStringLiteral("NotifyLessValue");
const QString kIsRemindEvery5 = QStringLiteral("isRemindEvery5");
const QString kIsAutoClean = QStringLiteral("isAutoClean");
const QString kIsNotifyMoreThan = QStringLiteral("isNotifyMoreThan");
const QString kNotifyMoreThanValue = QStringLiteral("NotifyMoreThanValue");
const QString kIsRemindEvery5More = QStringLiteral("isRemindEvery5More");

// These must match the keys of the sample. A key that is not found counts as an unreadable figure,
// so a mismatch would silence the alert without any error.
const QString kFreePercent = QStringLiteral("memfreePerc");
const QString kPressure = QStringLiteral("memPressure");

const QString kCleanerName = QStringLiteral("vkmMEMCleaner");

// In seconds. Runs from the button ignore this gap but restart it: after a button run at second
// 100, an automatic one at second 350 is refused.
constexpr double kMinTimeBetweenAutoCleans = 300.0;
constexpr double kReportDelay = 3.0;

// Spacing is elapsed time: setting the wall clock must not move it.
double elapsedNow() { return tv::Clock::current().monotonic(); }

}  // namespace

VKMPreferenceNotificationviewMEM::VKMPreferenceNotificationviewMEM(QWidget* parent)
    : VKMGenericPreferenceNotificationview(parent) {
  resize(420, 200);
}

VKMPreferenceNotificationviewMEM::~VKMPreferenceNotificationviewMEM() {
  // The child dies with the host anyway; a pane that goes first ends it too.
  if (mem_) {
    // Disconnected first, because waitForFinished can emit finished itself, and childExited must
    // not schedule a report for a pane being destroyed.
    mem_->disconnect(this);
    mem_->kill();
    // Waits one second at most. The QProcess object needs no delete here, being a child of the
    // pane.
    mem_->waitForFinished(1000);
  }
}

void VKMPreferenceNotificationviewMEM::buildContent() {
  using Button = VKMButtonMEM;
  using PopUp = VKMPopUpButtonMEM;
  btnNotifyLess =
      pane::checkBox<Button>(this, QStringLiteral("Notify when free memory is below"), QRectF(16, 168, 260, 20));
  // The selected tag is later compared directly with the free percentage, so the choice of 10
  // percent has to carry the tag 10.
  popNotifyLessValue = pane::percentPopUp<PopUp>(this, {5, 10, 15, 20, 25}, 10, QRectF(280, 166, 80, 24));
  btnRemindEvery5 =
      pane::checkBox<Button>(this, QStringLiteral("Remind me when it falls further"), QRectF(36, 144, 300, 20));
  btnAutoClean = pane::checkBox<Button>(this, QStringLiteral("Clean memory automatically"), QRectF(36, 120, 300, 20));
  btnNotifyMoreThan =
      pane::checkBox<Button>(this, QStringLiteral("Notify when memory pressure is above"), QRectF(16, 90, 260, 20));
  popNotifyMoreThanValue = pane::percentPopUp<PopUp>(this, {50, 60, 70, 80, 90}, 70, QRectF(280, 88, 80, 24));
  btnRemindEvery5More =
      pane::checkBox<Button>(this, QStringLiteral("Remind me when it rises further"), QRectF(36, 66, 300, 20));
  makeShortcutRow<Button>(16, 26, btnShotcutActive, txtFieldShortcut);

  using Self = VKMPreferenceNotificationviewMEM;
  // The pointers are taken at this moment, so the connections have to follow the creation of the
  // controls.
  pane::onUserChange(btnNotifyLess.data(), this, &Self::actionNotifyLess);
  pane::onUserChange(btnRemindEvery5.data(), this, &Self::actionRemindEvery5);
  pane::onUserChange(btnAutoClean.data(), this, &Self::actionAutoClean);
  pane::onUserChange(btnNotifyMoreThan.data(), this, &Self::actionNotifyMoreThan);
  pane::onUserChange(btnRemindEvery5More.data(), this, &Self::actionRemindEvery5More);
  pane::onUserChange(popNotifyLessValue.data(), this, &Self::actionNotifyLessValue);
  pane::onUserChange(popNotifyMoreThanValue.data(), this, &Self::actionNotifyMoreThanValue);
}

void VKMPreferenceNotificationviewMEM::awakeFromNib() {
  VKMGenericPreferenceNotificationview::awakeFromNib();
  if (btnAutoClean) btnAutoClean->setHidden(!YRProcessExtraManager::isInstalled());
  // The kept answer is false until the bus has answered: start asking now.
  if (!isWidgetBS() && !screenReaderQuery_) tv::ScreenReader::shared().isEnabled();
}

void VKMPreferenceNotificationviewMEM::loadPreferences() {
  // Each load mirrors the store in the matching action method, with the same key, control and
  // dependent pop-up. Change both sides together.
  loadCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
  loadCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
  loadCheckBox(kIsRemindEvery5, btnRemindEvery5);
  loadCheckBox(kIsRemindEvery5More, btnRemindEvery5More);
  loadCheckBox(kIsAutoClean, btnAutoClean);
  loadSelectedTag(kNotifyLessValue, popNotifyLessValue);
  loadSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
  loadShortcutRow();
}

void VKMPreferenceNotificationviewMEM::actionNotifyLess(QObject*) {
  // The state is read from the control, not from the sender, so the action methods also work when
  // called without an argument.
  storeCheckBox(kIsNotifyLess, btnNotifyLess, {popNotifyLessValue});
}

void VKMPreferenceNotificationviewMEM::actionNotifyMoreThan(QObject*) {
  storeCheckBox(kIsNotifyMoreThan, btnNotifyMoreThan, {popNotifyMoreThanValue});
}

void VKMPreferenceNotificationviewMEM::actionRemindEvery5(QObject*) { storeCheckBox(kIsRemindEvery5, btnRemindEvery5); }

void VKMPreferenceNotificationviewMEM::actionRemindEvery5More(QObject*) {
  storeCheckBox(kIsRemindEvery5More, btnRemindEvery5More);
}

void VKMPreferenceNotificationviewMEM::actionAutoClean(QObject*) { storeCheckBox(kIsAutoClean, btnAutoClean); }

void VKMPreferenceNotificationviewMEM::actionNotifyLessValue(QObject*) {
  // A new level does not re-arm an alert already given: raised from 10 to 15 after an alert at 8,
  // it waits for the usual recovery or reminder.
  storeSelectedTag(kNotifyLessValue, popNotifyLessValue);
}

void VKMPreferenceNotificationviewMEM::actionNotifyMoreThanValue(QObject*) {
  storeSelectedTag(kNotifyMoreThanValue, popNotifyMoreThanValue);
}

void VKMPreferenceNotificationviewMEM::updateNotificationStatus() {
  if (isCleaningOnGoing_) return;
  const QVariantMap data = modelData();

  // Unreadable statistics leave the percentages out: nothing to compare then.
  if (isOn(btnNotifyLess) && data.contains(kFreePercent)) {
    const double f = data.value(kFreePercent).toDouble();
    // The reading at the last alert, not the chosen level. It is a reference, so the assignment
    // below is kept for the next sample.
    double& r = freeMemPercAtNotification_;
    // With a level of 10, a reading of 8 alerts. 13 is exactly 5 higher and changes nothing; 14
    // re-arms, and a later 9 alerts again.
    if (f - r > 5) isMemFreeAlreadyNotified_ = false;
    // With the reminder on and the last alert at 8, a reading of 6 stays silent and 5.9 alerts
    // again. The steps then count from 5.9.
    if (r - f > 2 && isOn(btnRemindEvery5)) isMemFreeAlreadyNotified_ = false;
    if (f < double(vkm::selectedTag(popNotifyLessValue)) && !isMemFreeAlreadyNotified_) {
      showNotification(YRFormat::fillFormat(VKMLoc(QStringLiteral("Free Memory reached %.0f%%")), {f}));
      runShortcutIfNeeded();
      // Flag and reading are set before cleanMemory, because a clean-up that starts clears the
      // flag. In the other order the alert would stay spent after the clean-up.
      isMemFreeAlreadyNotified_ = true;
      r = f;
      if (isOn(btnAutoClean)) cleanMemory();
    }
  }
  // A clean-up that has just started suspends the rest of the check too.
  if (isCleaningOnGoing_) return;

  // A missing pressure becomes -1 and is skipped, while a real 0 is compared and can re-arm the
  // alert.
  const double p = data.value(kPressure, -1.0).toDouble();
  if (isOn(btnNotifyMoreThan) && p >= 0) {
    double& r = pressureMemPercAtNotification_;
    // The mirror image of the free-memory rule. With a level of 70, a reading of 75 alerts; with
    // the reminder on, 80 stays silent and 81 alerts again. A fall to 69 then re-arms it.
    if (r - p > 5) isMemPressureAlreadyNotified_ = false;
    if (p - r > 5 && isOn(btnRemindEvery5More)) isMemPressureAlreadyNotified_ = false;
    if (p > double(vkm::selectedTag(popNotifyMoreThanValue)) && !isMemPressureAlreadyNotified_) {
      showNotification(YRFormat::fillFormat(VKMLoc(QStringLiteral("Memory Pressure reached %.0f%%")), {p}));
      runShortcutIfNeeded();
      isMemPressureAlreadyNotified_ = true;
      r = p;
    }
  }
}

void VKMPreferenceNotificationviewMEM::cleanMemory() {
  if (isCleaningOnGoing_) return;
  const double now = elapsedNow();
  // The empty optional lets the first automatic run through. A refused run returns before any
  // state changes, so the alert that asked for it stays marked as given.
  if (!isCleaningFromUserAction_ && lastAutoClean_ && now - *lastAutoClean_ < kMinTimeBetweenAutoCleans) return;
  accessibilityInformStartCleaningMemory();
  // Recorded before the outcome is known: a clean-up that fails to start also holds back automatic
  // ones for the full interval.
  lastAutoClean_ = now;
  // Both alerts are re-armed, so the first check after the clean-up reports again if a level is
  // still crossed.
  isMemFreeAlreadyNotified_ = false;
  isMemPressureAlreadyNotified_ = false;
  // Set before the call, whose early returns clear it through endCleaning. Set afterwards, it
  // would stay true with no child to end the run.
  isCleaningOnGoing_ = true;
  realActionToClean();
}

void VKMPreferenceNotificationviewMEM::cleanMemoryFromButton() {
  // The flag holds for this synchronous call alone; the next automatic request meets the time
  // limit again.
  isCleaningFromUserAction_ = true;
  cleanMemory();
  isCleaningFromUserAction_ = false;
}

void VKMPreferenceNotificationviewMEM::accessibilityInformStartCleaningMemory() {
  const bool speaking = screenReaderQuery_ ? screenReaderQuery_() : tv::ScreenReader::shared().isEnabled();
  if (speaking) showNotification(VKMLoc(QStringLiteral("AccessStartMemoryClean")));
}

QVariantList VKMPreferenceNotificationviewMEM::updateMemoryData() const {
  memclean::MemFigures m;
  // Callers test the first figure for a negative value. A missing inactive figure counts as 0, so
  // it cannot lower the sum made from the two.
  if (!memclean::readMemFigures(tv::paths::procRoot().toStdString(), m) || m.free < 0) return {double(-1), double(-1)};
  return {double(m.free), double(std::max<int64_t>(0, m.inactive))};
}

QString VKMPreferenceNotificationviewMEM::cleanerProgram() const {
  if (!cleanerProgram_.isEmpty()) return cleanerProgram_;
  // Looking up the bundle by this class gives the module's own library, not the host's executable.
  // Without a bundle or library path the result is empty, and realActionToClean then starts
  // nothing.
  tv::Bundle* bundle = tv::Bundle::bundleForClass(&staticMetaObject);
  const QString library = bundle ? bundle->executablePath() : QString();
  return library.isEmpty() ? QString() : QFileInfo(library).dir().filePath(kCleanerName);
}

// Ends a run that has no report to give; mem_ may be null. It can be called from the child's own
// error signal, so the object is deleted later and not in the middle of that signal.
void VKMPreferenceNotificationviewMEM::endCleaning() {
  if (mem_) mem_->deleteLater();
  mem_ = nullptr;
  isCleaningOnGoing_ = false;
}

void VKMPreferenceNotificationviewMEM::realActionToClean() {
  const QVariantList figures = updateMemoryData();
  const double free = figures.value(0).toDouble();
  if (free < 0) {
    endCleaning();
    return;
  }
  // Free plus inactive, but never more than the machine gives without swapping.
  const std::string procRoot = tv::paths::procRoot().toStdString();
  const std::string sysRoot = tv::paths::sysRoot().toStdString();
  const double wanted = free + figures.value(1).toDouble();
  // With 2 GB free, 3 GB inactive and room for 4 GB, the sum is 5 GB and the child is asked for 4
  // GB.
  const int64_t bytes = std::min<int64_t>(static_cast<int64_t>(wanted), memclean::roomOnThisMachine(procRoot, sysRoot));
  const QString program = cleanerProgram();
  QString why;
  // The size is tested first: with no room the code is -1 without the file being opened, and the
  // run ends without a log entry.
  const int code = bytes > 0 && !program.isEmpty() ? tv::Bundle::openTrustedCodeFile(program, &why) : -1;
  if (code < 0) {
    if (bytes > 0) tv::log(QStringLiteral("Memory clean-up not started: %1 %2").arg(program, why));
    endCleaning();
    return;
  }
  // Read before the child takes its block; the report after the child's exit is measured against
  // this figure.
  freeBefore_ = free;
  memclean::Request request;
  request.bytes = bytes;
  request.parent = static_cast<long>(QCoreApplication::applicationPid());
  request.procRoot = procRoot;
  request.sysRoot = sysRoot;
  QStringList args;
  for (const std::string& a : memclean::arguments(request)) args << QString::fromStdString(a);

  // The child is started from the main thread: its death signal follows the
  // thread that started it, and this one lives as long as the host.
  // It runs the file checked, not whatever the path names by the time it starts.
  auto* child = new QProcess(this);
  tv::process::runOpenProgram(*child, code);
  child->setArguments(args);
  // With all three streams on the null device there are no pipes to drain, so the child cannot
  // block on output nobody reads.
  child->setStandardInputFile(QProcess::nullDevice());
  child->setStandardOutputFile(QProcess::nullDevice());
  child->setStandardErrorFile(QProcess::nullDevice());
  // Assigned before start(), because the error handler compares mem_ with the child. A failure it
  // did not recognise would leave isCleaningOnGoing_ set.
  mem_ = child;
  // Both signals arrive from the event loop: the main queue never waits for the child.
  connect(child, &QProcess::finished, this, &VKMPreferenceNotificationviewMEM::childExited);
  // FailedToStart is handled here because no finished signal follows it. A crash does emit
  // finished and goes through childExited.
  connect(child, &QProcess::errorOccurred, this, [this, child](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart && mem_ == child) endCleaning();
  });
  // The descriptor has to stay open until the child has been started, so it is closed only after
  // this call.
  child->start();
  ::close(code);
}

void VKMPreferenceNotificationviewMEM::childExited(int exitCode, QProcess::ExitStatus status) {
  // Accepts the signal from the current child alone; a late one from an earlier run must not end
  // this one.
  if (!mem_ || sender() != mem_) return;
  mem_->deleteLater();
  // From here isBlockHeld() is false, while isCleaningOnGoing_ stays true until the report has
  // been made.
  mem_ = nullptr;
  // An exit by a signal released the block too; an ordinary failure wrote nothing.
  if (status == QProcess::NormalExit && exitCode != memclean::kExitFilled) {
    isCleaningOnGoing_ = false;
    return;
  }
  // The pane may be closed during the delay. The guarded pointer is then null and the report is
  // dropped.
  QPointer<VKMPreferenceNotificationviewMEM> self(this);
  const double before = freeBefore_;
  tv::dispatch::after(kReportDelay, [self, before] {
    if (!self) return;
    self->sendNotificationWithAvailableBefore(before);
    self->isCleaningOnGoing_ = false;
  });
}

void VKMPreferenceNotificationviewMEM::sendNotificationWithAvailableBefore(double freeBefore) {
  const double now = updateMemoryData().value(0).toDouble();
  if (now < 0) return;  // no figure to compare with
  // The absolute difference keeps the amount from being negative: 2 GB before and 3 GB now gives 1
  // GB.
  showNotification(YRFormat::fillFormat(VKMLoc(QStringLiteral("Memory Cleaned: %@")),
                                        {YRFormat::doubleCapacityToString(std::fabs(now - freeBefore))}));
}
