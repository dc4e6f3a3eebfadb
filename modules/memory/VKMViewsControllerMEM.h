#pragma once
// The memory module's view controller: it owns the views and the settings
// pane's controls, stores each setting in the module's dictionary and
// announces it (one notification per setting, object: the value), keeps
// pressure from being shown in bytes, and once per refresh feeds the six
// history series and redraws the views.
#include "common/modules/VKMGenericViewController.h"
#include "modules/memory/VKMButtonMEM.h"
#include "modules/memory/VKMGraphArraysMEM.h"
#include "modules/memory/VKMMatrixMEM.h"
#include "modules/memory/VKMPopUpButtonMEM.h"
#include "platform/core/NotificationCenter.h"

#include <QPointer>
#include <functional>

class VKMViewsControllerMEM : public VKMGenericViewController {
  Q_OBJECT
 public:
  VKMViewsControllerMEM() = default;
  ~VKMViewsControllerMEM() override;

  void registerNotification() override;
  void showMEMTypeDidChanged(const tv::Notification& n);
  void VKMTodaySettingsDidChangedReceived(const tv::Notification& n);
  void loadPreferences() override;
  void updateViews() override;

  // Announces the control's value: the display choice for either display
  // matrix, the text choice, the gauge type or the graph checkbox; nothing
  // for other controls.
  Q_INVOKABLE void preferenceChanged(QObject* control);
  // The parts of the menu-bar item the controls give (1 text unless the text
  // choice is "none", 2 gauge, 4 name), announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* ignored = nullptr);
  // Shows the display matrix of the chosen style, announces the style and
  // then the display choice of the matrix now shown.
  void showHideAsPerOldSchoolNewSchool();
  // The percentage of display choices 0 to 5; 0 for any other.
  float percTodisplayFor(qint64 choice) const;
  // Memory clean-up, done by the alerts pane.
  Q_INVOKABLE void cleanMemory();
  Q_INVOKABLE void cleanMemoryFromButton();

  // Actions of the settings pane.
  Q_INVOKABLE void actionMatrixButtonMenuBarDisplay(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarDisplayOldSchool(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionButtonShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectOldSchoolNewSchool(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);

  qint64 graphInfoDisplayed() const { return graphInfoDisplayed_; }

  // Outlets.
  QPointer<VKMPopUpButtonMEM> popupNewSchoolOldSchool;
  QPointer<VKMMatrixMEM> matrixButtonMenuBarDisplay;
  QPointer<VKMMatrixMEM> matrixButtonMenuBarDisplayOldSchool;
  QPointer<VKMMatrixMEM> matrixButtonMenuBarText;
  QPointer<VKMButtonMEM> showGauge;
  QPointer<VKMButtonMEM> showModuleName;
  QPointer<VKMButtonMEM> buttonShowGraph;
  QPointer<VKMPopUpButtonMEM> popupGaugeType;
  QPointer<VKMGraphArraysMEM> grapharrayobj;

 private:
  void store(const QString& key, qint64 value);
  // Runs `fn` on the main queue, reached through a global-queue block.
  void afterGlobalHop(std::function<void()> fn);

  qint64 graphInfoDisplayed_ = 0;
};
