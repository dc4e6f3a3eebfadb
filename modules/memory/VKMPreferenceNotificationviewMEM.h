#pragma once
// The memory module's alerts pane: an alert when free memory falls below a
// level and one when pressure rises above a level, each once per crossing,
// re-armed when the level recovers by more than 5 points and, with the
// reminder, again when free memory falls 2 more points or pressure rises 5
// more; optionally a shortcut with each alert. It also runs the memory
// clean-up: automatically with the free-memory alert (at most once every 300
// seconds) or on request from the option menu.
//
// The clean-up's block lives in a child process (vkmMEMCleaner, beside the
// module's library) that the out-of-memory killer takes first and that dies
// with the host; the block is sized as VKMMemoryCleanup.h says. While a
// clean-up runs no alert is checked; 3 seconds after the child's exit the pane
// reports how much free memory changed.
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "modules/memory/VKMButtonMEM.h"
#include "modules/memory/VKMPopUpButtonMEM.h"
#include "platform/gui/TextField.h"

#include <QPointer>
#include <QProcess>
#include <QVariantList>
#include <functional>
#include <optional>

class VKMPreferenceNotificationviewMEM : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  explicit VKMPreferenceNotificationviewMEM(QWidget* parent = nullptr);
  ~VKMPreferenceNotificationviewMEM() override;

  // Makes the pane's controls (the nib calls it).
  void buildContent();

  // The base, then hides the automatic clean-up box without the private module.
  void awakeFromNib() override;
  void loadPreferences() override;
  void updateNotificationStatus() override;

  Q_INVOKABLE void actionNotifyLess(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThan(QObject* sender = nullptr);
  Q_INVOKABLE void actionRemindEvery5(QObject* sender = nullptr);
  Q_INVOKABLE void actionRemindEvery5More(QObject* sender = nullptr);
  Q_INVOKABLE void actionAutoClean(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyLessValue(QObject* sender = nullptr);
  Q_INVOKABLE void actionNotifyMoreThanValue(QObject* sender = nullptr);

  // The clean-up.
  Q_INVOKABLE void cleanMemory();
  Q_INVOKABLE void cleanMemoryFromButton();
  void accessibilityInformStartCleaningMemory();
  void realActionToClean();
  // Free and inactive memory in bytes, from meminfo; -1, -1 when unreadable.
  QVariantList updateMemoryData() const;
  void sendNotificationWithAvailableBefore(double freeBefore);

  bool isCleaningOnGoing() const { return isCleaningOnGoing_; }
  // The child holding the block is running.
  bool isBlockHeld() const { return mem_ != nullptr; }
  bool isMemFreeAlreadyNotified() const { return isMemFreeAlreadyNotified_; }
  bool isMemPressureAlreadyNotified() const { return isMemPressureAlreadyNotified_; }

  // Whether a screen reader runs (the spoken start notice follows it); unset
  // (the default), the platform's kept answer (tv::ScreenReader).
  void setScreenReaderQuery(std::function<bool()> query) { screenReaderQuery_ = std::move(query); }
  // The clean-up program; empty (the default) is the bundle's vkmMEMCleaner.
  void setCleanerProgram(const QString& path) { cleanerProgram_ = path; }
  QString cleanerProgram() const;

  // Outlets.
  QPointer<VKMButtonMEM> btnNotifyLess;
  QPointer<VKMPopUpButtonMEM> popNotifyLessValue;
  QPointer<VKMButtonMEM> btnRemindEvery5;
  QPointer<VKMButtonMEM> btnAutoClean;
  QPointer<VKMButtonMEM> btnNotifyMoreThan;
  QPointer<VKMPopUpButtonMEM> popNotifyMoreThanValue;
  QPointer<VKMButtonMEM> btnRemindEvery5More;
  QPointer<VKMButtonMEM> btnShotcutActive;
  QPointer<tv::TextField> txtFieldShortcut;

 private:
  void endCleaning();
  void childExited(int exitCode, QProcess::ExitStatus status);

  bool isMemFreeAlreadyNotified_ = false;
  double freeMemPercAtNotification_ = 0;
  bool isMemPressureAlreadyNotified_ = false;
  double pressureMemPercAtNotification_ = 0;

  bool isCleaningOnGoing_ = false;
  bool isCleaningFromUserAction_ = false;
  std::optional<double> lastAutoClean_;  // monotonic seconds
  QPointer<QProcess> mem_;               // the child holding the block
  double freeBefore_ = 0;

  std::function<bool()> screenReaderQuery_;
  QString cleanerProgram_;
};
