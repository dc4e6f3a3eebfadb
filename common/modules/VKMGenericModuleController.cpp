/*
 * Runs one module: it owns the model, the notification object and the view controller, and passes
 * data and refreshes between them. init must come first, since it makes the model and reads the
 * bundle id; initMainApp or initNCApp then makes the views and records in moduleUsed which side
 * updateViews and the destructor serve. A refresh is updateModel followed by updateViews, tied
 * together by the atomic processing_, which goes from Idle to ModelRunning to ModelDone and back
 * to Idle. Until the views have had their turn, a further updateModel returns without touching the
 * model.
 */
#include "common/modules/VKMGenericModuleController.h"

#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMGenericNotification.h"
#include "common/modules/VKMGenericOverviewView.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMNCGenericViewController.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"
#include "platform/menu/Menu.h"

#include <QIcon>
#include <QPixmap>

#include <QUrl>
#include <limits>

TV_REGISTER_CLASS(VKMGenericModuleController)

namespace {

// An instance of `cls`, which must be a `Base`; the base class itself when the
// module's class cannot be made (not registered, or of the wrong kind).
template <class Base>
std::unique_ptr<Base> make(const QMetaObject* cls, bool init) {
  // `init` false is for view controllers: initMainApp and initNCApp call initWithNibName on the
  // bare object themselves.
  QObject* o = init ? tv::ClassRegistry::create(cls) : tv::ClassRegistry::alloc(cls);
  if (auto* typed = qobject_cast<Base*>(o)) return std::unique_ptr<Base>(typed);
  // An object of the wrong kind is still owned here and must go before the base class is tried;
  // deleting null is harmless.
  delete o;
  tv::log(
      QStringLiteral("Class %1 is not a registered %2")
          .arg(QLatin1String(cls ? cls->className() : "(none)"), QLatin1String(Base::staticMetaObject.className())));
  o = init ? tv::ClassRegistry::create(&Base::staticMetaObject) : tv::ClassRegistry::alloc(&Base::staticMetaObject);
  return std::unique_ptr<Base>(qobject_cast<Base*>(o));
}

// Text with "com." anywhere in it is looked up as an application identifier, the rest is taken as
// a local path: "com.apple.Console" goes to the lookup, "/usr/bin/top" becomes a file URL.
QUrl utilityURL(const QString& pathOrIdentifier) {
  if (pathOrIdentifier.contains(QStringLiteral("com.")))
    return tv::Workspace::shared().urlForApplicationWithBundleIdentifier(pathOrIdentifier);
  return QUrl::fromLocalFile(pathOrIdentifier);
}

// The utility's file (its desktop entry for an identifier); none for a name
// shorter than 5 characters.
QString utilityPath(const QString& pathOrIdentifier) {
  // The length is tested before any lookup. A URL that is not a local file also gives an empty
  // path.
  return pathOrIdentifier.size() < 5 ? QString() : utilityURL(pathOrIdentifier).toLocalFile();
}

}  // namespace

// Ends the model's part of a cycle when the claim leaves scope, moving ModelRunning to ModelDone.
// A refused claim has no owner and must leave the state alone, because it belongs to the cycle
// still in progress.
VKMGenericModuleController::ProcessingClaim::~ProcessingClaim() {
  if (!owner_) return;
  int expected = ModelRunning;
  owner_->processing_.compare_exchange_strong(expected, ModelDone);
}

VKMGenericModuleController::VKMGenericModuleController() = default;

// Inside a today extension the module counts as shown whatever its two panels are doing.
bool VKMGenericModuleController::isModuleShown() const {
  return tv::View::isWindowOnScreen(statusbarStandAloneView()) || tv::View::isWindowOnScreen(statusbarCombinedView()) ||
         isTodayExtention();
}

VKMGenericModuleController::~VKMGenericModuleController() {
  // Observation ends first, so no notification arrives while the members are being taken down. The
  // bindings go next, while the objects at both ends still exist.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  if (moduleUsed == 0)
    unbindVariables();
  else if (moduleUsed == 1)
    unbindVariablesNCApp();
  // The views are bound to the view controller, which is bound to the model:
  // take the view controllers down before the model.
  viewcontroller.reset();
  ncviewcontroller.reset();
}

void VKMGenericModuleController::init() {
  // metaObject() is virtual and names the module's own class only once construction is over, which
  // is why this is done here and not in the constructor.
  bundleIdentifier = tv::Bundle::bundleForClass(metaObject())->bundleIdentifier();
  modulemodelobj = make<VKMGenericModuleModel>(modelObjClass(), true);
  notificationobj = make<VKMGenericNotification>(notificationObjClass(), true);
  registerNotification();
}

bool VKMGenericModuleController::isTodayExtention() const { return YRIsTodayExtenstion::isTodayExtention(); }

// Data runs in both directions. The view controller's modelData follows the model's, while
// followedProperty_, if the module names one, is followed by the model from the view controller.
// The first argument is the bound side, the one unbindVariables has to name.
void VKMGenericModuleController::bindVariables() {
  if (viewcontroller && modulemodelobj) tv::bind(viewcontroller.get(), "modelData", modulemodelobj.get(), "modelData");
  if (followedProperty_ && viewcontroller && modulemodelobj)
    tv::bind(modulemodelobj.get(), followedProperty_, viewcontroller.get(), followedProperty_);
}

// Each object is tested on its own, so this also works when only one of the two was ever made.
void VKMGenericModuleController::unbindVariables() {
  if (viewcontroller) tv::unbind(viewcontroller.get(), "modelData");
  if (followedProperty_ && modulemodelobj) tv::unbind(modulemodelobj.get(), followedProperty_);
}

// A module names its own classes in classes_; an entry left null selects the generic class, here
// and in the three methods below.
const QMetaObject* VKMGenericModuleController::viewControllerClass() const {
  return classes_.viewController ? classes_.viewController : &VKMGenericViewController::staticMetaObject;
}

const QMetaObject* VKMGenericModuleController::ncViewControllerClass() const {
  return classes_.ncViewController ? classes_.ncViewController : &VKMNCGenericViewController::staticMetaObject;
}

const QMetaObject* VKMGenericModuleController::modelObjClass() const {
  return classes_.model ? classes_.model : &VKMGenericModuleModel::staticMetaObject;
}

const QMetaObject* VKMGenericModuleController::notificationObjClass() const {
  return classes_.notification ? classes_.notification : &VKMGenericNotification::staticMetaObject;
}

void VKMGenericModuleController::updateModel() {
  // The claim must be a named variable: it lives until the function returns, so the state becomes
  // ModelDone only after the model has finished. An unnamed temporary would end the claim before
  // the model ran.
  const auto claim = beginProcessing();
  if (!claim) return;  // the previous cycle's view update has not run yet
  if (modulemodelobj) modulemodelobj->updateModel();
}

void VKMGenericModuleController::updateViews() {
  tv::dispatch::mainAsync(this, [this] {
    willUpdateViews();
    if (moduleUsed == 0) {
      if (viewcontroller) viewcontroller->updateViews();
    } else if (moduleUsed == 1) {
      if (ncviewcontroller) ncviewcontroller->updateViews();
    }
    // Comes last, so a new model update cannot be claimed while the views are still reading the
    // results of this one.
    endProcessing();
  });
}

QString VKMGenericModuleController::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

void VKMGenericModuleController::setVkmPreferencesDefault(VKMPreferencesForModules* store) {
  vkmPreferencesDefault_ = store;
  if (viewcontroller) viewcontroller->setVkmPreferencesDefault(vkmPreferencesDefault_);
}

VKMPreferencesForModules* VKMGenericModuleController::vkmPreferencesDefault() const {
  return vkmPreferencesDefault_.data();
}

// This and the other getters that ask viewcontroller return null until initMainApp has made it;
// notificationCenterView depends on initNCApp instead.
VKMGenericStatusbarview* VKMGenericModuleController::statusbarView() const {
  return viewcontroller ? viewcontroller->statusbarview() : nullptr;
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarCombinedView() const {
  return viewcontroller ? viewcontroller->statusbarcompactview() : nullptr;
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarStandAloneView() const {
  if (!viewcontroller) return nullptr;
  // The second expanded view is used only when the view controller has no first one.
  if (auto* v = viewcontroller->statusbarExpandedview()) return v;
  return viewcontroller->statusbarExpandedViewXCODEFBUG();
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarTodayStandAloneView() const {
  return viewcontroller ? viewcontroller->statusbarTodayExpandedview() : nullptr;
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarTodayCompactView() const {
  return viewcontroller ? viewcontroller->statusbarTodayCompactview() : nullptr;
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarTodayMiniView() const {
  return viewcontroller ? viewcontroller->statusbarTodayMiniview() : nullptr;
}

VKMGenericStatusbarCompactExpandedView* VKMGenericModuleController::statusbarTodayMiniTop5View() const {
  return viewcontroller ? viewcontroller->statusbarTodayMiniTop5view() : nullptr;
}

VKMGenericOverviewView* VKMGenericModuleController::statusbarTodayOverviewView() const {
  return viewcontroller ? viewcontroller->statusbarTodayOverviewview() : nullptr;
}

QWidget* VKMGenericModuleController::notificationCenterView() const {
  return ncviewcontroller ? ncviewcontroller->view() : nullptr;
}

QWidget* VKMGenericModuleController::preferencesModuleView() const {
  return viewcontroller ? viewcontroller->preferencesview() : nullptr;
}

VKMGenericPreferenceNotificationview* VKMGenericModuleController::preferenceNotificationView() const {
  return viewcontroller ? viewcontroller->preferenceNotificationview() : nullptr;
}

// Each map holds one pair, the title's localisation key and the application identifier.
// utilitiesMenu and actionOpenUtilities read only a map's first pair, and QVariantMap sorts by
// key, so a second pair in the same map would be ignored or take its place.
QVariantList VKMGenericModuleController::standardUtilityActions() {
  return {
      QVariantMap{{QStringLiteral("Open Activity Monitor..."), QStringLiteral("com.apple.ActivityMonitor")}},
      QVariantMap{{QStringLiteral("Open Console..."), QStringLiteral("com.apple.Console")}},
      QVariantMap{{QStringLiteral("Open Terminal..."), QStringLiteral("com.apple.Terminal")}},
  };
}

// Hands out one reusable menu per kind, already emptied, so callers fill it from scratch each
// time. The controller is the menu's parent and destroys it; if the menu is deleted earlier, the
// weak slot reads null and a new one is made.
tv::Menu* VKMGenericModuleController::ownMenu(MenuKind kind) {
  QPointer<QObject>& slot = ownMenus_[kind == MenuKind::Utilities ? 0 : 1];
  auto* menu = qobject_cast<tv::Menu*>(slot.data());
  if (!menu) {
    menu = new tv::Menu(QString(), this);
    slot = menu;
  }
  menu->removeAllItems();
  return menu;
}

QObject* VKMGenericModuleController::utilitiesMenu() {
  // A list already set is kept; the standard actions only fill an empty one.
  if (dicoActions.isEmpty()) dicoActions = standardUtilityActions();
  tv::Menu* menu = ownMenu(MenuKind::Utilities);
  for (qsizetype i = 0; i < dicoActions.size(); ++i) {
    const QVariantMap action = dicoActions.at(i).toMap();
    if (action.isEmpty()) continue;
    tv::MenuItem* item = menu->addItem(VKMLoc(action.firstKey()), this, "actionOpenUtilities:", QString());
    // The tag is the index in dicoActions, not the position in the menu, because
    // actionOpenUtilities uses it to find the action. If entry 1 of three is empty and skipped,
    // the two items carry the tags 0 and 2.
    item->setTag(i);
    // Looked up at each building, among the desktop entries as they are
    // now: an application installed or removed since shows as it is.
    const QString path = utilityPath(action.first().toString());
    // The theme's own icon, by name, is drawn sharp at any scale, here and
    // in a tray that draws our menu itself; a picture is drawn at ours.
    QIcon icon = tv::Workspace::shared().themeIconForFile(path);
    // Without a theme icon the file's picture is tried, and if that is null too the item stays
    // without an image.
    if (icon.isNull()) {
      const QImage image = tv::Workspace::shared().iconForFile(path);
      if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
    }
    if (!icon.isNull()) item->setImage(icon);
  }
  return menu;
}

void VKMGenericModuleController::actionOpenUtilities(QObject* sender) {
  // The sender is the menu item or a global hot key standing for it; both answer its tag.
  const QVariant tag = sender ? sender->property("tag") : QVariant();
  // Covers both a null sender and one without a "tag" property.
  if (!tag.isValid()) return;
  const qint64 index = tag.toLongLong();
  // The tag was set when the menu was built, and the list may have changed since. With three
  // actions, only 0 to 2 get through.
  if (index < 0 || index >= dicoActions.size()) return;
  const QVariantMap action = dicoActions.at(index).toMap();
  if (!action.isEmpty()) openUtilityAppWithPathOrIdentifier(action.first().toString());
}

// Records the same moment on two clocks: wall time for lastDate, monotonic time for measuring.
// Seconds become whole milliseconds, so 12.5 is stored as 12500. The two fields belong together;
// setting lastDate alone would leave secondsSinceLastDate measuring from an older stamp.
void VKMGenericModuleController::stampLastDate() {
  const tv::Clock& clock = tv::Clock::current();
  lastDate = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock.now() * 1000.0));
  lastDateMonotonic_ = clock.monotonic();
}

double VKMGenericModuleController::secondsSinceLastDate() const {
  // Before the first stamp the age is infinite, so a test for "older than" some number of seconds
  // succeeds.
  if (!lastDate.isValid()) return std::numeric_limits<double>::infinity();
  // Measured on the monotonic clock, so setting the system's time forwards or backwards does not
  // change the result.
  return tv::Clock::current().monotonic() - lastDateMonotonic_;
}

tv::Bundle* VKMGenericModuleController::moduleBundle() const {
  // The bundle the module id came from. Asking by class rather than by id keeps
  // two bundles of one id (copies in two plug-in folders) apart.
  return tv::Bundle::bundleForClass(metaObject());
}

void VKMGenericModuleController::initMainApp() {
  const QMetaObject* cls = viewControllerClass();
  std::unique_ptr<VKMGenericViewController> vc = make<VKMGenericViewController>(cls, false);
  // The name comes from the object actually made, not from `cls`, since make may have fallen back
  // to the generic class.
  vc->initWithNibName(QString::fromLatin1(vc->metaObject()->className()), moduleBundle());
  viewcontroller = std::move(vc);
  // Set before loadView, so the id is already there while the views are being built.
  viewcontroller->setBundleIdentifier(bundleIdentifier);
  viewcontroller->loadView();
  // Bound after loadView, so the views exist before model data can reach the view controller
  // through the binding.
  bindVariables();
  // The panels can be asked for only now that the view controller is in place and loaded. A module
  // may lack either one; each that exists turns on the extra processing whenever it reports that
  // it has shown.
  for (VKMGenericStatusbarCompactExpandedView* panel : {statusbarStandAloneView(), statusbarCombinedView()})
    if (panel)
      connect(panel, &VKMGenericStatusbarCompactExpandedView::didShow, this, [this] { setIsProcessingExtra(true); });
  moduleUsed = 0;
}

// The same sequence as initMainApp for the notification centre's view controller, without the
// panel connections. moduleUsed holds a single value, so whichever of the two methods ran last
// decides which views are refreshed.
void VKMGenericModuleController::initNCApp() {
  const QMetaObject* cls = ncViewControllerClass();
  std::unique_ptr<VKMNCGenericViewController> vc = make<VKMNCGenericViewController>(cls, false);
  vc->initWithNibName(QString::fromLatin1(vc->metaObject()->className()), moduleBundle());
  ncviewcontroller = std::move(vc);
  ncviewcontroller->setBundleIdentifier(bundleIdentifier);
  ncviewcontroller->loadView();
  bindVariablesNCApp();
  moduleUsed = 1;
}

// The argument is ignored: the model is told that all four kinds of view are visible, whichever of
// them really are.
void VKMGenericModuleController::notificationInforModelOfVisibleViews(const QVariant&) {
  if (!modulemodelobj) return;
  modulemodelobj->setIsStatusViewVisible(true);
  modulemodelobj->setIsStatusCompactViewVisible(true);
  modulemodelobj->setIsStatusExpandedViewVisible(true);
  modulemodelobj->setIsNotificationCenterViewVisible(true);
}

void VKMGenericModuleController::openUtilityAppWithPathOrIdentifier(const QString& pathOrIdentifier) {
  // The same limit as in utilityPath: four characters or fewer are dropped without the alert.
  if (pathOrIdentifier.size() < 5) return;
  // A menu item that does nothing must say why: the alert names what is missing.
  tv::Workspace::shared().openOrExplain(utilityURL(pathOrIdentifier), pathOrIdentifier);
}

QImage VKMGenericModuleController::imageForPathOrIdentifier(const QString& pathOrIdentifier) const {
  return tv::Workspace::shared().iconForFile(utilityPath(pathOrIdentifier));
}

// Read from the view controller, not from the model, so this is the data the views were given; it
// is empty until initMainApp has run.
QVariantMap VKMGenericModuleController::modelData() const {
  return viewcontroller ? viewcontroller->modelData() : QVariantMap();
}

bool VKMGenericModuleController::helperAnsweredWithNone() const {
  return modulemodelobj && modulemodelobj->helperAnsweredWithNone();
}

VKMGenericModuleController::ProcessingClaim VKMGenericModuleController::beginProcessing() {
  // A failed exchange overwrites `expected`, hence the local copy. Of two callers arriving
  // together only one moves Idle to ModelRunning; the other gets a claim without an owner.
  int expected = Idle;
  return ProcessingClaim(processing_.compare_exchange_strong(expected, ModelRunning) ? this : nullptr);
}

// Acts only on ModelDone. If a view update finishes while the model is still running, the state
// stays as it is, and the cycle is closed by the next view update after the model is done.
void VKMGenericModuleController::endProcessing() {
  int expected = ModelDone;
  processing_.compare_exchange_strong(expected, Idle);
}
