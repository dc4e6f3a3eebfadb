#pragma once
// The base of every module's view controller, made from the nib named after
// the subclass in the module's bundle. It wires the module's modelData to every
// view of the process kind, hands the module id and the settings store to the
// alerts pane, and offers the hooks through which a module reads its settings,
// observes its own notifications and redraws.
#include "common/modules/VKMGenericOverviewView.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMModelDataSlot.h"
#include "platform/bundle/ViewController.h"

#include <QPointer>
#include <functional>
#include <QString>
#include <QVariantMap>

class VKMPreferencesForModules;

namespace vkm {
// Posted in widget processes after a settings change; view controllers answer
// it by reloading their settings.
inline const QString kTodaySettingsChangedReceived = QStringLiteral("VKMTodaySettingsChangedReceived");
}  // namespace vkm

class VKMGenericViewController : public tv::ViewController {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData NOTIFY modelDataChanged)
 public:
  VKMGenericViewController();
  ~VKMGenericViewController() override;  // removes its observers, then unBindDataModel

  void viewDidLoad() override {}
  QString VKMLoc(const QString& key) const;
  bool isTodayExtention() const;
  // bindDataModel, then registerNotification. Subclasses call the base first.
  void awakeFromNib() override;
  virtual void bindDataModel();
  virtual void unBindDataModel();
  // Subclasses observe their own notifications here.
  virtual void registerNotification() {}
  // Stores the id and passes it to the alerts pane (none yet before the nib).
  Q_INVOKABLE void setBundleIdentifier(const QString& bundleIdentifier);
  // Stores the store (unowned), hands the id and the store to the alerts pane
  // (which loads its settings), then loadPreferences.
  Q_INVOKABLE virtual void setVkmPreferencesDefault(VKMPreferencesForModules* store);
  Q_INVOKABLE virtual void loadPreferences() {}
  Q_INVOKABLE virtual void updateViews() {}

  QVariantMap modelData() const { return modelData_.get(); }
  // What the binding calls, on the thread that published the dictionary.
  virtual void setModelData(const QVariantMap& modelData);
  QString bundleIdentifier() const { return bundleIdentifier_; }
  VKMPreferencesForModules* vkmPreferencesDefault() const;

  // Outlets, connected by the nib.
  VKMGenericPreferenceNotificationview* preferenceNotificationview() const { return preferenceNotificationview_; }
  void setPreferenceNotificationview(VKMGenericPreferenceNotificationview* v);
  VKMGenericPreferencesModuleview* preferencesview() const { return preferencesview_; }
  void setPreferencesview(VKMGenericPreferencesModuleview* v);
  VKMGenericStatusbarview* statusbarview() const { return statusbarview_; }
  void setStatusbarview(VKMGenericStatusbarview* v);
  VKMGenericStatusbarCompactExpandedView* statusbarcompactview() const { return statusbarcompactview_; }
  void setStatusbarcompactview(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarExpandedview() const { return statusbarExpandedview_; }
  void setStatusbarExpandedview(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarTodayExpandedview() const { return statusbarTodayExpandedview_; }
  void setStatusbarTodayExpandedview(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarTodayCompactview() const { return statusbarTodayCompactview_; }
  void setStatusbarTodayCompactview(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarTodayMiniview() const { return statusbarTodayMiniview_; }
  void setStatusbarTodayMiniview(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarTodayMiniTop5view() const { return statusbarTodayMiniTop5view_; }
  void setStatusbarTodayMiniTop5view(VKMGenericStatusbarCompactExpandedView* v);
  VKMGenericOverviewView* statusbarTodayOverviewview() const { return statusbarTodayOverviewview_; }
  void setStatusbarTodayOverviewview(VKMGenericOverviewView* v);
  VKMGenericStatusbarCompactExpandedView* statusbarExpandedViewXCODEFBUG() const {
    return statusbarExpandedViewXCODEFBUG_;
  }
  void setStatusbarExpandedViewXCODEFBUG(VKMGenericStatusbarCompactExpandedView* v);
  QWidget* helperMissingView() const { return helperMissingView_; }
  void setHelperMissingView(QWidget* v) { helperMissingView_ = v; }

 Q_SIGNALS:
  void modelDataChanged(const QVariantMap& modelData);

 protected:
  // A settings control's value: a matrix's selected cell tag, a pop-up's
  // selected item tag, a button's state; 0 for anything else.
  static qint64 valueOfControl(QObject* control);
  // The module's stored setting (nil without a store or a value).
  QVariant storedSetting(const QString& key) const;
  // A stored integer setting; false (out untouched) when nothing usable is stored.
  bool storedIntegerSetting(const QString& key, qint64* out) const;
  // A stored boolean setting, read by the settings' rule
  // (tv::UserDefaults::boolValue); false (out untouched) when nothing is stored.
  bool storedBoolSetting(const QString& key, bool* out) const;
  // Stores a setting of the module; a nil value stores nothing.
  void storeSetting(const QVariant& value, const QString& key) const;
  // Runs `fn` in a main-queue block reached from a global-queue block, as the
  // settings panes' actions do; dropped when the controller is gone.
  void afterGlobalHop(std::function<void()> fn);
  // Stores a setting from a global queue, then runs `then` on the main queue
  // (dropped when the controller is gone by then).
  void storeFromGlobalQueue(const QVariant& value, const QString& key, std::function<void()> then);

 private:
  VKMModelDataSlot modelData_;
  QString bundleIdentifier_;
  QPointer<VKMPreferencesForModules> vkmPreferencesDefault_;
  QPointer<VKMGenericPreferenceNotificationview> preferenceNotificationview_;
  QPointer<VKMGenericPreferencesModuleview> preferencesview_;
  QPointer<VKMGenericStatusbarview> statusbarview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarcompactview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarExpandedview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarTodayExpandedview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarTodayCompactview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarTodayMiniview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarTodayMiniTop5view_;
  QPointer<VKMGenericOverviewView> statusbarTodayOverviewview_;
  QPointer<VKMGenericStatusbarCompactExpandedView> statusbarExpandedViewXCODEFBUG_;
  QPointer<QWidget> helperMissingView_;
};
