#pragma once
// The base of every module's principal class. A host creates it (alloc, init),
// starts it for the application (initMainApp, then setVkmPreferencesDefault)
// and refreshes it: updateModel on a global queue, then updateViews on the main
// queue. Data moves from the model to the views only through `modelData`.
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <utility>

class VKMGenericModuleModel;
class VKMGenericNotification;
class VKMGenericOverviewView;
class VKMGenericPreferenceNotificationview;
class VKMGenericPreferencesModuleview;
class VKMGenericStatusbarCompactExpandedView;
class VKMGenericStatusbarview;
class VKMGenericViewController;
class VKMNCGenericViewController;
class VKMPreferencesForModules;
namespace tv {
class Bundle;
class Menu;
}  // namespace tv

class VKMGenericModuleController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isProcessingExtra READ isProcessingExtra WRITE setIsProcessingExtra)
 public:
  VKMGenericModuleController();
  ~VKMGenericModuleController() override;

  // Finds the module id, makes the model and the notification object, then
  // registerNotification. Subclasses that override it call the base first.
  Q_INVOKABLE virtual void init();
  virtual void registerNotification() {}
  Q_INVOKABLE bool isTodayExtention() const;
  // YES while the window of the module's own panel or of its combined panel
  // is visible, or in a widget process: when a top-process list has a reader.
  bool isModuleShown() const;
  // Whether the model's next refresh takes what only a shown panel reads (a
  // process list, a count): the view update of each cycle publishes
  // isModuleShown() for the next, and a panel coming on screen sets it at
  // once, so the refresh its opening asks for takes them. Read on the
  // refresh queue.
  bool isProcessingExtra() const { return isProcessingExtra_.load(); }
  void setIsProcessingExtra(bool v) { isProcessingExtra_.store(v); }
  virtual void bindVariables();
  virtual void unbindVariables();
  // The module's own classes; the view controller's class name is its nib's name.
  virtual const QMetaObject* viewControllerClass() const;
  virtual const QMetaObject* ncViewControllerClass() const;
  virtual const QMetaObject* modelObjClass() const;
  virtual const QMetaObject* notificationObjClass() const;
  QString VKMLoc(const QString& key) const;
  Q_INVOKABLE virtual QString moduleName() const { return QStringLiteral("Generic"); }
  Q_INVOKABLE virtual void setVkmPreferencesDefault(VKMPreferencesForModules* store);

  Q_INVOKABLE virtual VKMGenericStatusbarview* statusbarView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarCombinedView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarStandAloneView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarTodayStandAloneView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarTodayCompactView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarTodayMiniView() const;
  Q_INVOKABLE virtual VKMGenericStatusbarCompactExpandedView* statusbarTodayMiniTop5View() const;
  Q_INVOKABLE virtual VKMGenericOverviewView* statusbarTodayOverviewView() const;
  Q_INVOKABLE virtual QWidget* notificationCenterView() const;
  // The settings pane, or a module's stand-in for it (the sensor modules show
  // the helper prompt while the helper is missing), hence a plain widget.
  Q_INVOKABLE virtual QWidget* preferencesModuleView() const;
  Q_INVOKABLE virtual VKMGenericPreferenceNotificationview* preferenceNotificationView() const;

  // Creates the view controller from its nib in the module's bundle and binds
  // it to the model. Subclasses that override it call the base first.
  Q_INVOKABLE virtual void initMainApp();
  Q_INVOKABLE virtual void initNCApp();
  Q_INVOKABLE void notificationInforModelOfVisibleViews(const QVariant& ignored);
  // Opens a utility application: a string holding "com." is a bundle
  // identifier, anything else a file path; shorter than 5 characters does nothing.
  Q_INVOKABLE void openUtilityAppWithPathOrIdentifier(const QString& pathOrIdentifier);
  Q_INVOKABLE QImage imageForPathOrIdentifier(const QString& pathOrIdentifier) const;
  // The module's menus (a menu object), none in the base. The module owns
  // them (ownMenu): a caller keeps what it is given without freeing it.
  Q_INVOKABLE virtual QObject* moduleMenuOption() { return nullptr; }
  Q_INVOKABLE virtual QObject* moduleMenuPref() { return nullptr; }
  // The module's one menu of each kind, emptied for the caller to fill
  // anew: a child of the module, so a menu handed out stays valid (showing
  // what was built last) as long as the module lives, and asking again
  // makes no new one.
  enum class MenuKind { Utilities, Option };
  tv::Menu* ownMenu(MenuKind kind);
  // The system monitor, the log viewer and the terminal, as `dicoActions`
  // entries in menu order.
  static QVariantList standardUtilityActions();
  // The module's utility menu, built anew from the `dicoActions` entries
  // (filled with the standard ones when empty): localised titles, the
  // entry's index as tag, the application's icon; each item calls
  // actionOpenUtilities.
  QObject* utilitiesMenu();
  Q_INVOKABLE void actionOpenUtilities(QObject* sender);
  Q_INVOKABLE QVariantMap modelData() const;
  // The model's helperAnsweredWithNone; false without a model.
  bool helperAnsweredWithNone() const;
  // Without the module's own: the model refreshes under the busy flag.
  Q_INVOKABLE virtual void updateModel();
  // Without the module's own: on the main queue, willUpdateViews, then the
  // view controller of this process kind redraws, then the busy flag clears
  // (nothing to clear for a module that takes none).
  Q_INVOKABLE virtual void updateViews();
  virtual void bindVariablesNCApp() {}
  virtual void unbindVariablesNCApp() {}
  Q_INVOKABLE VKMPreferencesForModules* vkmPreferencesDefault() const;

  // The busy flag of a refresh. Modules use it as
  //   updateModel: auto claim = beginProcessing(); if (!claim) return; ...refresh...
  //   updateViews: on the main queue, ...redraw..., then endProcessing().
  // beginProcessing is a test-and-set, so two refreshes never overlap; and the
  // flag is cleared only by the view update that follows a finished model
  // refresh, not by that of a skipped tick.
  bool isProcessing() const { return processing_.load() != Idle; }
  void setIsProcessing(bool processing) { processing_.store(processing ? ModelRunning : Idle); }
  class ProcessingClaim {
   public:
    ProcessingClaim(ProcessingClaim&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    ProcessingClaim(const ProcessingClaim&) = delete;
    ProcessingClaim& operator=(const ProcessingClaim&) = delete;
    ~ProcessingClaim();
    explicit operator bool() const { return owner_ != nullptr; }

   private:
    friend class VKMGenericModuleController;
    explicit ProcessingClaim(VKMGenericModuleController* owner) : owner_(owner) {}
    VKMGenericModuleController* owner_;
  };
  [[nodiscard]] ProcessingClaim beginProcessing();
  void endProcessing();

  // Fields of the module contract: modules read and write them directly.
  std::unique_ptr<VKMNCGenericViewController> ncviewcontroller;
  std::unique_ptr<VKMGenericViewController> viewcontroller;
  std::unique_ptr<VKMGenericModuleModel> modulemodelobj;
  std::unique_ptr<VKMGenericNotification> notificationobj;
  QString bundleIdentifier;  // the module id
  qint64 moduleUsed = 0;     // 0 after initMainApp, 1 after initNCApp
  QVariantList dicoActions;  // one-entry dictionaries {title: identifier or path}; empty until built
  QDateTime lastDate;        // last full refresh, for modules that throttle themselves
  // Sets lastDate to now and notes the moment on the monotonic clock.
  void stampLastDate();
  // Seconds since the last stampLastDate(), on the monotonic clock, so setting
  // the clock moves no throttle; infinity while lastDate is unset.
  double secondsSinceLastDate() const;

 protected:
  // The module's own classes, set by its constructor; the generic ones until then.
  template <class ViewController, class NCViewController, class Model, class Notification>
  void setModuleClasses() {
    classes_ = {&ViewController::staticMetaObject, &NCViewController::staticMetaObject, &Model::staticMetaObject,
                &Notification::staticMetaObject};
  }
  // The model's `property` follows the view controller's (the module's choice
  // of device): bound by bindVariables after the model data, unbound with it.
  void setModelFollowsViewController(const char* property) { followedProperty_ = property; }
  // The default updateViews runs it on the main queue before the redraw.
  virtual void willUpdateViews() {}

 private:
  tv::Bundle* moduleBundle() const;
  struct Classes {
    const QMetaObject* viewController = nullptr;
    const QMetaObject* ncViewController = nullptr;
    const QMetaObject* model = nullptr;
    const QMetaObject* notification = nullptr;
  };
  Classes classes_;
  const char* followedProperty_ = nullptr;
  enum Processing { Idle = 0, ModelRunning = 1, ModelDone = 2 };
  std::atomic<int> processing_{Idle};
  std::atomic<bool> isProcessingExtra_{false};
  double lastDateMonotonic_ = 0;
  QPointer<VKMPreferencesForModules> vkmPreferencesDefault_;
  QPointer<QObject> ownMenus_[2];  // by MenuKind
};
