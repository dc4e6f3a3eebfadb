/*
 * Builds a container view in code, loads a module bundle and shows that module's compact or
 * expanded view, saving the choice per module. loadView makes the root and leads on to
 * viewDidLoad, which builds the widgets, then the timer and preferences, and only then adds
 * bundles, since addBundle needs all of these. The id and views that addBundle stores are what
 * setViewTypeToDisplay later swaps in the container. Show and hide events on the root join and
 * leave the notification centres.
 */
#include "common/modules/YRTodayStandAloneViewController.h"

#include <algorithm>

#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMIsLaptop.h"
#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMModuleBundles.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMTimer.h"
#include "common/modules/VKMUserDefaults.h"
#include "common/services/YRGroupNotificationCenter.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/Perform.h"
#include "platform/gui/Animation.h"

#include <QEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {
const QString kTodayWidgetKey = QStringLiteral("todayWidget");
}  // namespace

YRTodayStandAloneViewController::YRTodayStandAloneViewController() = default;

YRTodayStandAloneViewController::~YRTodayStandAloneViewController() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  YRGroupNotificationCenter::defaultCenter()->removeObserver(this);
  // The binding ties the timer to this object's module table, so it is undone while both still
  // exist. The module controllers are deleted last, after the views they supplied.
  if (generalTimer_) tv::unbind(generalTimer_.get(), "modules");
  generalTimer_.reset();
  root_.reset();  // the module's views inside it go with it
  qDeleteAll(ownedModules_);
}

QString YRTodayStandAloneViewController::VKMLoc(const QString& key) const {
  // The framework's own table, whatever the subclass.
  return vkm::localizedString(&YRTodayStandAloneViewController::staticMetaObject, key);
}

void YRTodayStandAloneViewController::loadView() {
  // A repeat call must not replace root_, which owns the widget tree that the other members point
  // into.
  if (isViewLoaded()) return;
  root_.reset(new tv::View(QRectF(0, 0, 320, 220)));
  // Its showing and hiding are the view's appearing and disappearing.
  root_->installEventFilter(this);
  // Set before the base loadView, because viewDidLoad builds its widgets inside view().
  setView(root_.get());
  tv::ViewController::loadView();  // no nib: straight on to viewDidLoad
}

void YRTodayStandAloneViewController::viewDidLoad() {
  prepareViewClockContent();
  observeSettings();
  // Read after the build, so that updateExpandedStatus finds btnShowMore_ and can give it the
  // title for the stored state.
  isTodayExpanded_ = tv::UserDefaults::boolValue(VKMUserDefaults::getValueFromThePrefDico(preferenceKey()));
  updateExpandedStatus();
}

void YRTodayStandAloneViewController::observeSettings() {
  // viewDidLoad and a later show event both come here; the flag lets only the first register,
  // until viewWillDisappear clears it.
  if (!isNotifierReady_)
    YRGroupNotificationCenter::defaultCenter()->addObserver(this, "settingsDidChange:", vkm::kWidgetSettingsDidChange);
  isNotifierReady_ = true;
}

void YRTodayStandAloneViewController::viewWillAppear() { observeSettings(); }

void YRTodayStandAloneViewController::viewWillDisappear() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  YRGroupNotificationCenter::defaultCenter()->removeObserver(this);
  isNotifierReady_ = false;
}

bool YRTodayStandAloneViewController::eventFilter(QObject* watched, QEvent* event) {
  // Hidden or shown by the program, or its window closed or shown; not the
  // window system iconifying it, which leaves it ours.
  if (watched == root_.get() && !event->spontaneous()) {
    if (event->type() == QEvent::Show) viewWillAppear();
    if (event->type() == QEvent::Hide) viewWillDisappear();
  }
  return tv::ViewController::eventFilter(watched, event);
}

// The order follows use: the container layout must exist before a module's view is inserted, the
// hardware flags before loadBundles judges a bundle by them, and the timer, icons, names and
// preferences before addBundle, which uses them unconditionally.
void YRTodayStandAloneViewController::prepareViewClockContent() {
  extraBundles_.clear();
  refusals_.clear();
  QWidget* root = view();
  buildPreferenceView(root);
  buildContentViews(root);
  modules_.clear();
  iconsForModules_ = VKMIconsForModules::icons();
  displaynameForModules_ = VKMDisplaynameForModules::displayname();
  isItMacbook_ = VKMIsLaptop::isHardwareLaptop();
  isItHasFans_ = VKMIsLaptop::isHardwareHaveFans();
  generalTimer_ = std::make_unique<VKMTimer>();
  preferencesForModules_ = VKMPreferencesForModules::standardUserDefaults();
  tv::bind(generalTimer_.get(), "modules", this, "modules");
  // The private module goes first, so if loadBundles then adds a module too, that later one sets
  // the id and the views shown.
  if (tv::Bundle* special = privateModuleBundle()) addBundle(special);
  loadBundles();
  // A setting that is absent or not a number converts to 0, the compact view.
  if (!moduleBundleIdentifier_.isEmpty())
    setViewTypeToDisplay(preferencesForModules_->objectForKey(kTodayWidgetKey, moduleBundleIdentifier_).toLongLong());
}

void YRTodayStandAloneViewController::buildPreferenceView(QWidget* root) {
  const QRectF bounds = tv::View::frameOf(root);
  preferenceView_ = new tv::View(QRectF(QPointF(0, 0), bounds.size()), root);
  preferenceView_->setAutoFillBackground(false);
  btnCompact_ = new tv::Button(VKMLoc(QStringLiteral("Show Compact View")), tv::Button::Type::Radio, preferenceView_);
  btnExpanded_ = new tv::Button(VKMLoc(QStringLiteral("Show Expanded View")), tv::Button::Type::Radio, preferenceView_);
  placePreferenceButtons();
  connect(btnCompact_, &QAbstractButton::clicked, this, [this] { changeViewType(btnCompact_); });
  connect(btnExpanded_, &QAbstractButton::clicked, this, [this] { changeViewType(btnExpanded_); });
  // Transparent as well as hidden, so the first crossFade has an alpha of 0 to rise from.
  preferenceView_->setAlphaValue(0);
  preferenceView_->hide();
}

// Both offsets are measured back from the height. With a height of 220 and buttons 20 high,
// compact gets y = 220 - 20 - 20 = 180 and expanded y = 220 - 20 - 40 - 6 = 154, which leaves a
// gap of 6 between them.
void YRTodayStandAloneViewController::placePreferenceButtons() {
  const QRectF bounds = tv::View::frameOf(preferenceView_);
  const double h = btnCompact_->sizeHint().height();
  btnCompact_->setFrame(QRectF(20, bounds.height() - 20 - h, bounds.width() - 40, h));
  btnExpanded_->setFrame(QRectF(20, bounds.height() - 20 - 2 * h - 6, bounds.width() - 40, h));
}

void YRTodayStandAloneViewController::fitWidth(double width) {
  QWidget* root = view();
  const QRectF frame = tv::View::frameOf(root);
  if (width <= 0 || frame.width() == width) return;
  tv::View::setFrameSizeOf(root, QSizeF(width, frame.height()));
  // Neither layer is in a layout of the root, so each is widened by hand and keeps its height. The
  // radio buttons have frames computed from the preference layer's width and are therefore placed
  // again afterwards.
  for (QWidget* layer : {static_cast<QWidget*>(superContainerView_), static_cast<QWidget*>(preferenceView_)})
    if (layer) tv::View::setFrameSizeOf(layer, QSizeF(width, tv::View::frameOf(layer).height()));
  if (preferenceView_ && btnCompact_ && btnExpanded_) placePreferenceButtons();
}

void YRTodayStandAloneViewController::buildContentViews(QWidget* root) {
  const QRectF bounds = tv::View::frameOf(root);
  superContainerView_ = new tv::View(QRectF(QPointF(0, 0), bounds.size()), root);
  auto* column = new QVBoxLayout(superContainerView_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  containerView_ = new QWidget;
  containerLayout_ = new QVBoxLayout(containerView_);
  containerLayout_->setContentsMargins(0, 0, 0, 0);
  // The shown view goes above this stretch, pinned to the top.
  containerLayout_->addStretch(1);
  column->addWidget(containerView_, 1);
  showMoreStrip_ = new QWidget;
  showMoreStrip_->setFixedHeight(32);
  auto* strip = new QVBoxLayout(showMoreStrip_);
  strip->setContentsMargins(0, 0, 0, 0);
  btnShowMore_ = new tv::Button(VKMLoc(QStringLiteral("Show More")), tv::Button::Type::MomentaryPushIn);
  btnShowMore_->setBordered(false);
  strip->addWidget(btnShowMore_, 0, Qt::AlignCenter);
  column->addWidget(showMoreStrip_);
  connect(btnShowMore_, &QAbstractButton::clicked, this, [this] { showMore(btnShowMore_); });
  // superContainerView_ was created later and so lies above its sibling; without this the
  // preference layer would fade in behind the content.
  preferenceView_->raise();
}

QString YRTodayStandAloneViewController::pluginFileName() const {
  const QString name =
      tv::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("VKMBundlePlugin")).toString();
  // An empty name makes loadBundles return at once, instead of searching for a folder called just
  // ".vkmbundle3".
  return name.isEmpty() ? QString() : name + QStringLiteral(".vkmbundle3");
}

// The default bundlePlugIns() returns null, which gives an empty folder and so no search, unless a
// subclass overrides one of the two.
QString YRTodayStandAloneViewController::plugInsFolder() const {
  tv::Bundle* plugIns = bundlePlugIns();
  return plugIns ? plugIns->builtInPlugInsPath() : QString();
}

void YRTodayStandAloneViewController::loadBundles() {
  const QString folder = plugInsFolder();
  const QString wanted = pluginFileName();
  if (folder.isEmpty() || wanted.isEmpty()) return;
  // In name order, so of two bundles of that name the same one always wins.
  tv::paths::walkByName(folder, [&](const QString& path) {
    // A false return lets the walk go on, so a refused bundle does not end the search; the first
    // one that loads does.
    if (QFileInfo(path).fileName() != wanted || !QFileInfo(path).isDir()) return false;
    tv::Bundle* bundle = tv::Bundle::bundleWithPath(path);
    if (!bundle) return false;
    const QString refusal = VKMModuleBundles::notForThisMachine(bundle, isItMacbook_, isItHasFans_);
    // The machine check comes first and cuts the test short, so a bundle for other hardware is not
    // loaded. An empty refusal inside the branch therefore means that load() failed, and
    // loadError() has the reason.
    if (!refusal.isEmpty() || !bundle->load()) {
      refusals_ << QStringLiteral("%1: %2").arg(path, refusal.isEmpty() ? bundle->loadError() : refusal);
      return false;
    }
    addBundle(bundle);
    return true;
  });
}

bool YRTodayStandAloneViewController::isItForThisPlatform(tv::Bundle* bundle, bool isLaptop, bool hasFans) {
  return bundle && VKMModuleBundles::notForThisMachine(bundle, isLaptop, hasFans).isEmpty();
}

bool YRTodayStandAloneViewController::isItForThisPlatform(tv::Bundle* bundle) const {
  return isItForThisPlatform(bundle, isItMacbook_, isItHasFans_);
}

void YRTodayStandAloneViewController::addBundle(tv::Bundle* bundle) {
  // loadBundles has already loaded its bundle, but a private one comes straight from the hook, so
  // load() is asked for both.
  if (!bundle || !bundle->load()) return;
  QObject* principal = tv::ClassRegistry::create(bundle->principalClass());
  if (!principal) return;
  // Owned from here on, whether or not it proves to be a module controller, so the destructor
  // deletes it in either case.
  ownedModules_.append(principal);
  auto* module = qobject_cast<VKMGenericModuleController*>(principal);
  // A principal object that is no status bar module is only kept in the extra list: it gets no
  // timer entry, icon or name, and the current module id stays as it was.
  if (!module || !tv::responds(principal, "statusbarView")) {
    extraBundles_.append(principal);
    return;
  }
  module->initMainApp();
  module->setVkmPreferencesDefault(preferencesForModules_);
  moduleBundleIdentifier_ = module->bundleIdentifier;
  modules_.insert(moduleBundleIdentifier_, QVariant::fromValue<QObject*>(module));
  emit modulesChanged(modules_);
  generalTimer_->addModule(moduleBundleIdentifier_);
  iconsForModules_->addIconForBundleIdentifier(moduleBundleIdentifier_);
  displaynameForModules_->addDisplaynameForBundleIdentifier(moduleBundleIdentifier_);
  statusbarTodayStandAloneView_ = module->statusbarTodayStandAloneView();
  statusbarTodayCompactView_ = module->statusbarTodayCompactView();
}

// Reads the expanded button's state and not the sender, so both radio buttons can share this. The
// choice is saved only once a module has given its id, because the setting is stored under that
// id.
void YRTodayStandAloneViewController::changeViewType(QObject*) {
  setViewTypeToDisplay(btnExpanded_ && btnExpanded_->state() ? 1 : 0);
  if (preferencesForModules_ && !moduleBundleIdentifier_.isEmpty())
    preferencesForModules_->setObject(viewTypeToDisplay_, kTodayWidgetKey, moduleBundleIdentifier_);
}

void YRTodayStandAloneViewController::setViewTypeToDisplay(qint64 type) {
  viewTypeToDisplay_ = type;
  // Both states are set here because the type may come from the stored setting, with no click to
  // move the radio mark. Any value other than 0 counts as expanded.
  if (btnCompact_) btnCompact_->setState(type == 0 ? 1 : 0);
  if (btnExpanded_) btnExpanded_->setState(type != 0 ? 1 : 0);
  QWidget* wanted = type != 0 ? statusbarTodayStandAloneView_.data() : statusbarTodayCompactView_.data();
  if (shownView_ && shownView_ != wanted) {
    // removeWidget leaves the old view a child of the container, so it is hidden as well, and
    // switching back can insert it again.
    containerLayout_->removeWidget(shownView_);
    shownView_->hide();
  }
  shownView_ = wanted;
  // Without a view of the wanted type the container stays empty and containerHeight_ keeps its
  // last value.
  if (!wanted || !containerLayout_) return;
  // Pinned to the leading, trailing and top edges; the bottom gives way.
  if (containerLayout_->indexOf(wanted) < 0) containerLayout_->insertWidget(0, wanted, 0, Qt::AlignTop);
  // A module's view has the height its nib gave it; the layout would otherwise
  // go by a size hint that plain views do not have.
  const double height = tv::View::frameOf(wanted).height();
  if (height > 0) wanted->setMinimumHeight(static_cast<int>(height));
  fitWidth(tv::View::frameOf(wanted).width());
  wanted->show();
  // A plain widget without a layout has a size hint of -1, so a frame 150 high gives 150; a hint
  // of 180 would win over it.
  containerHeight_ = std::max(static_cast<double>(wanted->sizeHint().height()), height);
}

void YRTodayStandAloneViewController::showMore(QObject*) {
  isTodayExpanded_ = !isTodayExpanded_;
  updateExpandedStatus();
  const qint64 value = isTodayExpanded_ ? 1 : 0;
  const QString key = preferenceKey();
  // The lambda holds copies of the value and key, so the deferred write does not depend on this
  // controller still existing.
  tv::dispatch::mainAsync([value, key] { VKMUserDefaults::updateThePrefDico(value, key); });
}

void YRTodayStandAloneViewController::updateExpandedStatus() {
  if (btnShowMore_)
    btnShowMore_->setTitle(VKMLoc(isTodayExpanded_ ? QStringLiteral("Show Less") : QStringLiteral("Show More")));
  updateExpandedStatusSubclass();
}

void YRTodayStandAloneViewController::setIsShowMoreActive(bool active) {
  isShowMoreActive_ = active;
  // At height 0 the strip stays in the column, and the container, which has the stretch, takes up
  // the freed 32.
  if (showMoreStrip_) showMoreStrip_->setFixedHeight(active ? 32 : 0);
}

// Passes a change from the group centre on to this process's own centre. observeSettings names
// this method in a string, so the two must be renamed together.
void YRTodayStandAloneViewController::settingsDidChange(const QVariant&) {
  tv::NotificationCenter::defaultCenter().post(vkm::kTodaySettingsChangedReceived);
}

void YRTodayStandAloneViewController::crossFade(QWidget* from, QWidget* to) {
  if (!from || !to) return;
  // Shown before the fade starts, since a hidden widget would gain its alpha unseen.
  to->show();
  // The completion runs after the animation, when the view may already be deleted; the QPointer is
  // null by then.
  QPointer<QWidget> faded = from;
  tv::AnimationContext::runAnimationGroup(
      [from, to](tv::AnimationContext& context) {
        context.setDuration(0.25);
        tv::Animator(from).setValue("alphaValue", 0.0);
        tv::Animator(to).setValue("alphaValue", 1.0);
      },
      [faded] {
        if (faded) faded->hide();
      });
}

void YRTodayStandAloneViewController::widgetDidBeginEditing() { crossFade(superContainerView_, preferenceView_); }

// The hiding at the end of the fade matters most here, as the preference layer would otherwise
// stay on top of the content.
void YRTodayStandAloneViewController::widgetDidEndEditing() { crossFade(preferenceView_, superContainerView_); }
