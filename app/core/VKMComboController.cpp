/*
 * Puts modules into status items and windows: a stand-alone module gets an item of its own, the
 * others share one combined item whose window stacks their containers. addModule() reads the
 * stored placement and builds either kind, removeModule() undoes it, and
 * updateChangeFromSettings() moves modules whose placement changed by removing and adding them
 * again. bundleIdentifiers_ records which modules are combined, and combos_ holds the items, the
 * shared one under CombinedIdentifier. Appearance settings come from the preferences or from
 * notifications, are kept in members and pushed to the existing items; new items take the members'
 * values when built. init() has to run before the first addModule(), since it loads those settings
 * and makes the combined status view.
 */
#include "app/core/VKMComboController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "app/core/VKMBackgroundColor.h"
#include "app/core/VKMHostKeys.h"
#include "common/kit/VKMCompactForm.h"
#include "app/core/VKMMenubarItemController.h"
#include "app/core/VKMModuleOrder.h"
#include "app/core/VKMStatusItemView.h"
#include "app/core/nubrixTracker.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMDisplaynameForModules.h"
#include "common/modules/VKMGlobalSettings.h"
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMIconsForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Numbers.h"
#include "platform/core/Perform.h"
#include "platform/gui/View.h"
#include "platform/status/StatusItem.h"

namespace {
// The first five names are observed in init() and carry the new setting as the notification's
// object. The Did/Update/Open names further down are posted from here for the views to react to.
const QString kBackgroundColorChange = QStringLiteral("VKMBackgroundColorChange");
const QString kWindowTransparencyChange = QStringLiteral("VKMWindowTransparencyChange");
const QString kWindowModeChange = QStringLiteral("VKMWindowModeChange");
const QString kWindowVisibleInAllSpace = QStringLiteral("VKMWindowVisibleInAllSpace");
const QString kUpdateWindowOpacity = QStringLiteral("VKMUpdateWindowOpacity");
const QString kBackgroundColorIntegerDidChanged = QStringLiteral("VKMBackgroundColorIntegerDidChanged");
const QString kUpdateVibrancyImageMask = QStringLiteral("VKMUpdateVibrancyImageMask");
const QString kWindowDidOpen = QStringLiteral("MHWindowDidOpen");
// Tag of the placeholder item in the application menu template; applicationMenuWith() puts the
// utilities where it stands.
constexpr qint64 kUtilitiesSlotTag = 100;

// With no argument the format comes back unfilled, so a caller can use it for a text without
// placeholders. A missing entry shows up as the key itself and gives an empty string, so an
// accessibility label never reads out a raw key.
QString localizedFormat(const QString& key, std::optional<QString> argument) {
  QString format = tv::mainBundleLocalizedString(key);
  if (format == key) format = QString();  // no entry: the empty default
  if (format.isEmpty() || !argument) return format;
  return YRFormat::fillFormat(format, {*argument});
}

// A string whose key is its English text, as the Dock menu's "Show %@ module":
// without a table the key itself.
QString textFormat(const QString& key, const QString& argument = {}) {
  const QString format = tv::mainBundleLocalizedString(key);
  // The test is for a null string, not an empty one: an empty but non-null argument still fills
  // the placeholder.
  return argument.isNull() ? format : YRFormat::fillFormat(format, {argument});
}
}  // namespace

namespace {
// An instance of the view class registered under `name`, with `frame`.
QWidget* makeView(const char* name, const QRectF& frame) {
  // Views are created by class name through the registry, so this code needs no header of theirs
  // and reaches them through properties and invokable methods. The caller gets an unparented
  // widget and must handle null.
  QObject* object = nullptr;
  if (const QMetaObject* meta = tv::ClassRegistry::classNamed(QString::fromLatin1(name)))
    object = tv::ClassRegistry::create(meta);
  auto* view = qobject_cast<QWidget*>(object);
  if (!view) {
    tv::log(QStringLiteral("No view class %1").arg(QLatin1String(name)));
    // The registry may have made an object that is not a widget; it is freed here. Deleting null
    // does nothing, which covers an unknown name.
    delete object;
    return nullptr;
  }
  // setProperty() returns true only if the class declares a writable "frame" property. Otherwise
  // the frame is set from outside through tv::View.
  if (!view->setProperty("frame", frame)) tv::View::setFrameOf(view, frame);
  return view;
}

// Hands the module views inside `container` back to their modules before it goes.
void releaseModuleViews(QWidget* container, const QVariantMap& modules) {
  // Qt deletes a widget's children with it, so this has to run before a container or a combined
  // view is deleted. Otherwise the modules' own views would die too, although the modules still
  // use them.
  if (!container) return;
  for (const QVariant& v : modules) {
    auto* module = qobject_cast<VKMGenericModuleController*>(v.value<QObject*>());
    if (!module) continue;
    for (QWidget* view : {static_cast<QWidget*>(module->statusbarCombinedView()),
                          static_cast<QWidget*>(module->statusbarStandAloneView()),
                          static_cast<QWidget*>(module->statusbarView())}) {
      // A view that has already moved to another place is not below this container and is left
      // where it is.
      if (view && container->isAncestorOf(view)) {
        // A widget without a parent counts as a top-level window. Hiding it explicitly keeps it
        // off the screen until someone calls show(), as addComboForIdentifier() does for the
        // status view.
        view->hide();
        view->setParent(nullptr);
      }
    }
  }
}
}  // namespace

// --- VKMComboController ---

VKMComboController::VKMComboController() = default;

// destroying_ comes first, because releasing views hides them and eventFilter() would otherwise
// refresh a tool tip in the middle of the teardown. The observers go next, as their callbacks
// capture this. When the application object is already closing down, the widgets are left alone.
VKMComboController::~VKMComboController() {
  destroying_ = true;
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  if (QCoreApplication::closingDown()) return;
  // A copied list, because removeStanAloneModule() erases from combos_ while the loop runs. It
  // also contains CombinedIdentifier if there is a combined item, which takes the combined window
  // view with it; the check further down handles a view that is still there.
  const auto ids = comboIdentifiers();
  for (const QString& id : ids) removeStanAloneModule(id);
  if (combinedStatusItemView_) {
    releaseModuleViews(combinedStatusItemView_, modules_);
    delete combinedStatusItemView_;
  }
  if (combinedWindowView_) {
    releaseModuleViews(combinedWindowView_, modules_);
    delete combinedWindowView_;
  }
}

// Safe to call twice: the second call returns at once, so the observers are registered a single
// time.
void VKMComboController::init() {
  if (initialized_) return;
  initialized_ = true;
  nubrixtracker_ = nubrixTracker::sharedTracked();
  auto& centre = tv::NotificationCenter::defaultCenter();
  centre.addObserver(this, kBackgroundColorChange, [this](const tv::Notification& n) { windowBackgroundColorChanged(n.object); });
  centre.addObserver(this, kWindowTransparencyChange, [this](const tv::Notification& n) { windowTransparencyChanged(n.object); });
  centre.addObserver(this, kWindowModeChange, [this](const tv::Notification& n) { windowModeChanged(n.object); });
  centre.addObserver(this, kWindowVisibleInAllSpace, [this](const tv::Notification& n) { windowVisibleInAllSpaceChanged(n.object); });
  centre.addObserver(this, kUpdateWindowOpacity, [this](const tv::Notification& n) { windowOpacity(n.object); });
  // Which modules the combined item shows may have changed.
  centre.addObserver(this, vkmhost::kModuleSettingsChanged, [this](const tv::Notification&) { compactParts_.reset(); });
  // Has to exist before loadPreferences(), whose updateWindowMode() passes the loaded mode on to
  // it. There are no items at that point, so the loaded values just land in the members, from
  // which later items are set up.
  applicationTypeObject_ = std::make_unique<VKMApplicationType>();
  loadPreferences();
  combos_.clear();
  bundleIdentifiers_.clear();
  appUtilitiesForMenu_.clear();
  backgroundColorObject_ = std::make_unique<VKMBackgroundColor>();
  // The combined status view is made here, the combined window view not before the first combined
  // module needs it. The 1 by 1 frame is only a starting size.
  combinedStatusItemView_ = makeView("VKMCombinedStatusItemView", QRectF(0, 0, 1, 1));
  if (combinedStatusItemView_) combinedStatusItemView_->setProperty("moduleOrder", moduleOrder_);
  if (combinedStatusItemView_) combinedStatusItemView_->setProperty("delegate", QVariant::fromValue<QObject*>(this));
}

// --- placement ---

bool VKMComboController::isStatusItemCombined(const QString& id) const {
  // The preference is nested: "moduleStatus" maps a module id to a dictionary with its own
  // "moduleStatus" number. 0 means combined, and so does a missing entry on either level, so a
  // module that was never configured joins the combined item. Any other number gives false,
  // including the 2 of a module switched off, which addModule() therefore tests beforehand.
  const QVariantMap status = getValueFromThePrefDico(QStringLiteral("moduleStatus")).toMap();
  const QVariant entry = status.value(id);
  if (!entry.isValid()) return true;
  const QVariant value = entry.toMap().value(QStringLiteral("moduleStatus"));
  if (!value.isValid()) return true;
  return tv::integerValue(value) == 0;
}

// An unknown id gives null. The callers pass the result through qobject_cast, which accepts null.
QObject* VKMComboController::moduleObject(const QString& id) const { return modules_.value(id).value<QObject*>(); }

// Selects a view by selector name; an unknown module or another name gives null, and a module may
// lack one of the views as well. Callers check the result.
QWidget* VKMComboController::moduleView(const QString& id, const char* selector) const {
  auto* module = qobject_cast<VKMGenericModuleController*>(moduleObject(id));
  if (!module) return nullptr;
  const QByteArray s(selector);
  if (s == "statusbarView") return module->statusbarView();
  if (s == "statusbarCombinedView") return module->statusbarCombinedView();
  if (s == "statusbarStandAloneView") return module->statusbarStandAloneView();
  return nullptr;
}

QString VKMComboController::displayName(const QString& id) const {
  return VKMDisplaynameForModules::displayname()->displaynameForBundleIdentifier(id);
}

QString VKMComboController::trayName(const QString& id) const {
  const QString name = displayName(id);
  // The module first: a list that cuts long titles (Plasma's Entries settings)
  // still tells the items apart.
  return name.isEmpty() ? QString() : textFormat(QStringLiteral("%@ · Tally Vane"), name);
}

tv::Menu* VKMComboController::moduleMenuPref(const QString& id) const {
  auto* module = qobject_cast<VKMGenericModuleController*>(moduleObject(id));
  return module ? qobject_cast<tv::Menu*>(module->moduleMenuPref()) : nullptr;
}

// A module counts as off only with a stored 2; without an entry it is on.
bool VKMComboController::isModuleSwitchedOff(const QString& id) const {
  const QVariant value = getValueFromThePrefDico(QStringLiteral("moduleStatus"))
                             .toMap()
                             .value(id)
                             .toMap()
                             .value(QStringLiteral("moduleStatus"));
  return value.isValid() && tv::integerValue(value) == 2;
}

void VKMComboController::addModule(const QString& id) {
  // A module switched off has no item, not even for a moment.
  if (isModuleSwitchedOff(id)) return;
  // Placement is read once and stored in bundleIdentifiers_. Later code goes by that record, so a
  // module is taken out of the place it was really put in, even if the preference has changed
  // meanwhile.
  const bool combined = isStatusItemCombined(id);
  // Adding a module twice does nothing. To move one, it has to be removed first, as
  // updateChangeFromSettings() does.
  if (bundleIdentifiers_.contains(id)) return;
  // Dropped before and again after the change: a tray asking for its squares in between would
  // cache a half-built set of modules.
  compactParts_.reset();
  // Recorded before the item is built, because itemOrder() works out the combined item's place
  // from these entries and must already count this module.
  bundleIdentifiers_.insert(id, combined);
  // A module's menu-bar views keep their size and distance to the bottom of
  // their superview, which every view here does.
  if (combined)
    addBundleIdentifierToCombinedCombo(id);
  else
    addComboForIdentifier(id);
  // A module without a utility menu contributes nothing to the menus.
  if (tv::Menu* menu = moduleMenuPref(id)) appUtilitiesForMenu_.insert(id, QVariant::fromValue<QObject*>(menu));
  compactParts_.reset();
  // A new module can rank before those already in the combined item and so move it; all items get
  // their order again.
  updateItemOrders();
  tv::NotificationCenter::defaultCenter().post(kWindowDidOpen, QVariant::fromValue<QObject*>(this));
}

void VKMComboController::setModuleOrder(const QStringList& loaded) {
  moduleOrder_ = loaded;
  // Both combined views sort by the same list. A view that does not exist yet is skipped: it gets
  // moduleOrder_ when it is created.
  for (QWidget* view : {combinedStatusItemView_.data(), combinedWindowView_.data()})
    if (view) view->setProperty("moduleOrder", loaded);
  updateItemOrders();
}

// A stand-alone item takes its module's rank; the combined item takes the lowest rank among the
// modules it holds. With combined modules of rank 5 and 2 it starts at LastOrder, goes to 5, then
// to 2, and so stands where its first module would. With no combined module it stays at LastOrder.
int VKMComboController::itemOrder(const QString& statusId) const {
  if (statusId != QLatin1String(CombinedIdentifier)) return VKMModuleOrder::rank(statusId, moduleOrder_);
  int order = tv::StatusItem::LastOrder;
  for (auto it = bundleIdentifiers_.cbegin(); it != bundleIdentifiers_.cend(); ++it)
    if (it.value().toBool()) order = std::min(order, VKMModuleOrder::rank(it.key(), moduleOrder_));
  return order;
}

void VKMComboController::updateItemOrders() {
  for (const auto& [id, item] : combos_)
    if (tv::StatusItem* status = item->menubarStatusItem()) status->setOrder(itemOrder(id));
}

// Builds the item of a stand-alone module and gives it the settings as they are now; later changes
// reach it through forEachCombo(), once it is in combos_.
void VKMComboController::addComboForIdentifier(const QString& id) {
  auto* item = new VKMMenubarItemController(itemOrder(id));
  item->setPrefMenu(prefStandaloneMenu(id));
  item->setWindowMode(applicationType_);
  item->setBundleIdentifier(id);
  item->setWindowContentView(moduleContainerForIdentifier(id, false));
  // The view may come from the combined item, hidden and with an offset inside it. It is shown
  // again and moved to the origin, keeping its size.
  if (QWidget* view = moduleView(id, "statusbarView")) {
    view->show();
    tv::View::setFrameOf(view, QRectF(QPointF(0, 0), tv::View::frameOf(view).size()));
    item->setStatusItemContentView(view);
  }
  item->setIsWindowTransparency(windowTransparency_);
  item->setBackgroundOpacity(windowOpacity_);
  item->setWindowBackgroundColor(VKMBackgroundColor::backgroundColor(backgroundColor_));
  item->setWindowBackgroundColorInteger(backgroundColor_);
  item->accessibilityInfo(localizedFormat(QStringLiteral("AccessTallyVaneStatusItem"), displayName(id)));
  item->setModuleName(displayName(id));
  item->setTrayName(trayName(id));
  item->setOpenTitle(displayName(id).isEmpty() ? textFormat(QStringLiteral("Show Tally Vane"))
                                               : textFormat(QStringLiteral("Show %@ module"), displayName(id)));
  combos_[id] = item;
  // Reads the stored opacity again and sends it to the items. The new one is included because it
  // was entered in combos_ just before.
  getWindowOpacity();
  item->setIsInAllSpace(visibleInAllSpace_ != 0);
}

void VKMComboController::addCombinedCombo() {
  auto* item = new VKMMenubarItemController(itemOrder(QString::fromLatin1(CombinedIdentifier)));
  // An existing window view is reused. The height of 1 is a starting value, since the view takes
  // the height of its stack as containers arrive.
  if (!combinedWindowView_) {
    combinedWindowView_ = makeView("VKMCombinedWindowView", QRectF(0, 0, 250, 1));
    if (combinedWindowView_) combinedWindowView_->setProperty("moduleOrder", moduleOrder_);
  }
  item->setWindowMode(applicationType_);
  item->setBundleIdentifier(QString::fromLatin1(CombinedIdentifier));
  item->accessibilityInfo(localizedFormat(QStringLiteral("AccessTallyVaneStatusItemCombined"), {}));
  item->setOpenTitle(textFormat(QStringLiteral("Show Tally Vane")));
  item->setTrayName(textFormat(QStringLiteral("Tally Vane")));
  item->setWindowContentView(combinedWindowView_);
  item->setStatusItemContentView(combinedStatusItemView_);
  item->setIsWindowTransparency(windowTransparency_);
  item->setIsInAllSpace(visibleInAllSpace_ != 0);
  item->setBackgroundOpacity(windowOpacity_);
  item->setWindowBackgroundColor(VKMBackgroundColor::backgroundColor(backgroundColor_));
  // On the first module this menu holds no utilities yet; addBundleIdentifierToCombinedCombo()
  // sets it again once the module's menu has been handed to the window view.
  item->setPrefMenu(prefComboMenu());
  if (tv::StatusItem* status = item->menubarStatusItem()) {
    // On a tray that squeezes every item into a square, one square per shown
    // module: side by side in one square, each would be squeezed again.
    QPointer<VKMComboController> self(this);
    // The callbacks are matched by position, so they have to stay in the order in which
    // CompactForm declares its members. Parts are numbered from 0 in the shown order. The
    // callbacks hold a guarded pointer and give an empty answer if the status item calls them
    // after the controller is gone.
    status->setCompactForm(tv::StatusItem::CompactForm{
        [self] { return self ? int(self->compactParts().ids.size()) : 0; },
        [self](int part, qreal ratio) { return VKMCompactForm::render(self ? self->compactView(part) : nullptr, ratio); },
        [self](int part) { return VKMCompactForm::texts(self ? self->compactView(part) : nullptr); },
        // Some trays show only a tool tip's title: it says it all.
        [](int) { return QString(); },
        [self](int part) {
          if (!self) return QString();
          return VKMCompactForm::describe(self->compactView(part), self->displayName(self->compactId(part)));
        },
        // Each square in a tray's list of items (Plasma's) names its module,
        // and keeps a user's choices there when the modules move.
        [self](int part) { return self ? self->trayName(self->compactId(part)) : QString(); },
        [self](int part) { return self ? self->compactId(part) : QString(); }});
  }
  QPointer<VKMComboController> owner(this);
  item->setToolTipText([owner] { return owner ? owner->combinedToolTip() : QString(); });
  // Must come before updateCombinedToolTip(), which looks the item up in combos_ and does nothing
  // if it is missing.
  combos_[QString::fromLatin1(CombinedIdentifier)] = item;
  updateCombinedToolTip();
}

// The tray asks for the number of parts, then for each part's picture, texts and names in separate
// calls. One cached list lets these calls agree on which module part 1 is, and saves asking the
// views again each time.
const VKMComboController::CompactParts& VKMComboController::compactParts() const {
  if (!compactParts_) {
    CompactParts parts;
    for (const auto& [id, view] : shownModules()) {
      parts.ids.append(id);
      parts.views.append(view);
    }
    compactParts_ = std::move(parts);
    // The cache lives until the event loop gets to this queued call, so a module hidden or moved
    // in the meantime shows up on the next request. The cast is needed because a const method may
    // not pass itself as the call's context object. Don't hold the returned reference across a
    // reset; the callers here take a value from it at once.
    QMetaObject::invokeMethod(
        const_cast<VKMComboController*>(this), [this] { compactParts_.reset(); }, Qt::QueuedConnection);
  }
  return *compactParts_;
}

// A part out of range, or one whose view has been deleted since the list was built, gives null.
QWidget* VKMComboController::compactView(int part) const { return compactParts().views.value(part).data(); }

QString VKMComboController::compactId(int part) const { return compactParts().ids.value(part); }

// The modules the combined item shows right now, in its own order. The status view is asked by
// method name because its class is not known here; if the call fails, the list stays empty. An id
// without a view is left out, so both halves of a pair are usable.
QList<QPair<QString, QWidget*>> VKMComboController::shownModules() const {
  QList<QPair<QString, QWidget*>> out;
  if (!combinedStatusItemView_) return out;
  QStringList ids;
  QMetaObject::invokeMethod(combinedStatusItemView_, "viewOrderArrayVisible", Qt::DirectConnection,
                            Q_RETURN_ARG(QStringList, ids));
  const QVariantMap views = combinedStatusItemView_->property("statusItemViews").toMap();
  for (const QString& id : std::as_const(ids))
    if (auto* view = qobject_cast<QWidget*>(views.value(id).value<QObject*>())) out.append({id, view});
  return out;
}

QList<QWidget*> VKMComboController::combinedModuleViews() const {
  QList<QWidget*> out;
  for (const auto& [id, view] : shownModules()) out.append(view);
  return out;
}

QStringList VKMComboController::combinedModuleIdentifiers() const {
  QStringList out;
  for (const auto& [id, view] : shownModules()) out.append(id);
  return out;
}

// Does nothing without a combined item or its status item, so it can be called at any stage of
// adding and removing. The redraw is requested along with the text because the compact squares
// show the same modules.
void VKMComboController::updateCombinedToolTip() {
  VKMMenubarItemController* item = comboForIdentifier(QString::fromLatin1(CombinedIdentifier));
  if (!item || !item->menubarStatusItem()) return;
  item->updateToolTip();
  item->menubarStatusItem()->setNeedsDisplay();
}

QString VKMComboController::combinedToolTip() const {
  // The shown modules and their values, one a line.
  QStringList lines;
  // Both lists come from shownModules() and nothing changes between the two calls, so index i
  // means the same module in each.
  const QStringList ids = combinedModuleIdentifiers();
  const QList<QWidget*> views = combinedModuleViews();
  for (qsizetype i = 0; i < views.size(); ++i) {
    const QString line = VKMCompactForm::describe(views[i], displayName(ids.value(i)));
    if (!line.isEmpty()) lines << line;
  }
  return lines.join(u'\n');
}

// Installed on the status views of the combined modules. A changed tool tip means a new
// description; ShowToParent and HideToParent tell of a view shown or hidden within its parent,
// even while that parent is itself invisible. The event is only watched and goes on to the view as
// usual.
bool VKMComboController::eventFilter(QObject* watched, QEvent* event) {
  // While it is being destroyed, views hidden on the way change nothing.
  if (!destroying_ && (event->type() == QEvent::ToolTipChange || event->type() == QEvent::ShowToParent ||
                       event->type() == QEvent::HideToParent))
    updateCombinedToolTip();
  return QObject::eventFilter(watched, event);
}

void VKMComboController::setViewDictionary(QObject* view, const char* property, const QString& key, QObject* value) {
  if (!view) return;
  // Published by replacement: readers never see a dictionary change under them.
  QVariantMap map = view->property(property).toMap();
  // A null value takes the key out. A module without a utility menu thus leaves no empty entry in
  // "combinedMenuPreferences".
  if (value)
    map.insert(key, QVariant::fromValue<QObject*>(value));
  else
    map.remove(key);
  // Writing the whole map back goes through the property's setter, which is how the view learns of
  // the change; altering the local copy alone would have no effect.
  view->setProperty(property, map);
}

// The order matters here: the combined item comes first because creating it also creates the
// window view. Then the container, status view and menu are stored, and only afterwards are both
// views told by identifiersUpdated to take them in.
void VKMComboController::addBundleIdentifierToCombinedCombo(const QString& id) {
  if (!combos_.count(QString::fromLatin1(CombinedIdentifier))) addCombinedCombo();
  setViewDictionary(combinedWindowView_, "combinedWindowViews", id, moduleContainerForIdentifier(id, true));
  setViewDictionary(combinedStatusItemView_, "statusItemViews", id, moduleView(id, "statusbarView"));
  if (QWidget* view = moduleView(id, "statusbarView")) view->installEventFilter(this);
  // Stored before prefComboMenu() runs, since that method collects the utilities from this very
  // property.
  setViewDictionary(combinedWindowView_, "combinedMenuPreferences", id, moduleMenuPref(id));
  if (VKMMenubarItemController* item = comboForIdentifier(QString::fromLatin1(CombinedIdentifier)))
    item->setPrefMenu(prefComboMenu());
  tv::perform(combinedWindowView_, "identifiersUpdated");
  tv::perform(combinedStatusItemView_, "identifiersUpdated");
  updateCombinedToolTip();
}

// Wraps a module's panel in a new container with a title strip. A stand-alone window prefers the
// stand-alone panel and falls back to the combined one. The container is as wide as the panel and
// higher by the strip: with a strip of 20, a panel of 250 by 100 gives 250 by 120. Without any
// panel just the strip's height remains.
QWidget* VKMComboController::moduleContainerForIdentifier(const QString& id, bool isCompact) {
  QWidget* view = isCompact ? moduleView(id, "statusbarCombinedView") : moduleView(id, "statusbarStandAloneView");
  if (!isCompact && !view) view = moduleView(id, "statusbarCombinedView");
  const QSizeF size = view ? tv::View::frameOf(view).size() : QSizeF(0, 0);
  QWidget* container = makeView(
      "VKMWindowViewModuleContainer", QRectF(0, 0, size.width(), size.height() + moduleContainerTitleBarHeight()));
  if (!container) return nullptr;
  const QString name = displayName(id);
  if (auto* v = qobject_cast<tv::View*>(view))
    v->setAccessibilityElement(QStringLiteral("group"), localizedFormat(QStringLiteral("AccessModuleContent"), name));
  if (auto* c = qobject_cast<tv::View*>(container))
    c->setAccessibilityElement(QStringLiteral("group"), localizedFormat(QStringLiteral("AccessModule"), name));
  container->setProperty("displayName", name);
  container->setProperty("icon", VKMIconsForModules::icons()->iconForBundleIdentifier(id));
  container->setProperty("moduleView", QVariant::fromValue<QWidget*>(view));
  if (auto* module = qobject_cast<VKMGenericModuleController*>(moduleObject(id)))
    if (QObject* option = module->moduleMenuOption())
      container->setProperty("moduleMenuOption", QVariant::fromValue<QObject*>(option));
  // Called after the properties are set, so that the container can build its contents from the
  // name, icon, panel and option menu.
  tv::perform(container, "completeInit");
  updateVKMColorForNewIdentifier();
  return container;
}

void VKMComboController::removeModule(const QString& id) {
  compactParts_.reset();
  // The recorded placement decides, not the preference, which may already hold the new value. An
  // id that was never added reads as false and goes the stand-alone way, which finds no item to
  // remove.
  if (bundleIdentifiers_.value(id).toBool())
    removeBundleIdentifierFromCombinedCombo(id);
  else
    removeStanAloneModule(id);
  compactParts_.reset();
}

// Takes one module out of the shared item. The item itself stays, even after its last module;
// removeCombinedCombo() is what removes it.
void VKMComboController::removeBundleIdentifierFromCombinedCombo(const QString& id) {
  // Removed first, so that the itemOrder() calls at the end no longer count this module.
  bundleIdentifiers_.remove(id);
  if (combinedWindowView_) {
    // The container goes with the view's entry; the module keeps its own view.
    if (auto* container =
            qobject_cast<QWidget*>(combinedWindowView_->property("combinedWindowViews").toMap().value(id).value<QObject*>()))
      releaseModuleViews(container, modules_);
    tv::perform(combinedWindowView_, "removeBundleIdentifier:", {id});
  }
  // The combined item's menu offers the utilities of the modules it holds, not
  // of one that left (its window's menu and the item's context menu alike).
  if (VKMMenubarItemController* item = comboForIdentifier(QString::fromLatin1(CombinedIdentifier)))
    item->setPrefMenu(prefComboMenu());
  QPointer<QWidget> statusView = combinedStatusItemView_;
  // The filter goes before the status view lets go of the module's view. Otherwise hiding it would
  // trigger a tool tip refresh halfway, and later changes of a stand-alone module would keep
  // refreshing the combined item.
  if (QWidget* view = moduleView(id, "statusbarView")) view->removeEventFilter(this);
  if (statusView) tv::perform(statusView, "removeBundleIdentifier:", {id});
  appUtilitiesForMenu_.remove(id);
  updateCombinedToolTip();
  // The combined item stands where its first module now puts it.
  updateItemOrders();
}

// Despite its name it also removes the combined item, when given CombinedIdentifier. An id without
// an item only loses its entries in the two dictionaries.
void VKMComboController::removeStanAloneModule(const QString& id) {
  bundleIdentifiers_.remove(id);
  auto it = combos_.find(id);
  if (it != combos_.end()) {
    VKMMenubarItemController* item = it->second;
    // Out of combos_ before the teardown starts, so that nothing called on the way finds an item
    // that is half taken apart.
    combos_.erase(it);
    // Fetched before cleanHouse(), after which the item may no longer know its content. The
    // guarded pointer turns null if the content is deleted during that call.
    QPointer<QWidget> content = item->windowContentView();
    item->cleanHouse();
    if (id == QLatin1String(CombinedIdentifier)) {
      // Only the window view is deleted with the combined item. The combined status view was made
      // once in init() and is not deleted here, so that another combined item can use it.
      if (combinedWindowView_) {
        releaseModuleViews(combinedWindowView_, modules_);
        combinedWindowView_->setParent(nullptr);
        delete combinedWindowView_;
      }
    } else if (content) {
      releaseModuleViews(content, modules_);
      delete content;
    }
    // Deletion waits for the event loop, so a removal started from the item's own menu or signal
    // can still return through it.
    item->deleteLater();
  }
  appUtilitiesForMenu_.remove(id);
}

void VKMComboController::removeCombinedCombo() {
  tv::log(QStringLiteral("Remove Combo"));
  removeStanAloneModule(QString::fromLatin1(CombinedIdentifier));
}

void VKMComboController::updateChangeFromSettings() {
  compactParts_.reset();
  // Iterates over a copy, because removing and adding modules changes bundleIdentifiers_ during
  // the loop.
  const QVariantMap snapshot = bundleIdentifiers_;
  for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
    // One being switched off is the main controller's to remove: moving it
    // first would give it an item of its own for a moment.
    if (isModuleSwitchedOff(it.key())) continue;
    // Compares the recorded placement with the stored one. If a module's preference went from 0 to
    // 1, was is true and now is false: it leaves the combined item, and addModule() reads the
    // preference again and builds an item of its own. The removal has to come first, since
    // addModule() ignores an id that is still recorded.
    const bool was = it.value().toBool();
    const bool now = isStatusItemCombined(it.key());
    if (was == now) continue;
    if (was)
      removeBundleIdentifierFromCombinedCombo(it.key());
    else
      removeStanAloneModule(it.key());
    addModule(it.key());
  }
}

// --- windows ---

void VKMComboController::openWindowForBundleIdentifier(const QString& id) {
  VKMMenubarItemController* item = comboForIdentifier(id);
  if (!item) return;
  // A combined module has no window of its own, so a request under its id is ignored; the shared
  // window opens through CombinedIdentifier.
  if (id != QLatin1String(CombinedIdentifier) && bundleIdentifiers_.value(id).toBool()) return;
  item->openWindow();
}

void VKMComboController::closeWindowForBundleIdentifier(const QString&) {}
void VKMComboController::closeAllWindow() {}

// Meant to run once the modules are added, as it works on existing items. Positions are restored
// before getWindowVisibleAtLaunch() may open the windows, so they open in their places.
void VKMComboController::restoreWindowPosition() {
  forEachCombo([](VKMMenubarItemController* item) { item->restoreWindowPosition(); });
  getWindowInAllSpace();
  getWindowVisibleAtLaunch();
}

// --- menus ---

tv::Menu* VKMComboController::menuForDockIcon() {
  auto* menu = new tv::Menu(QString());
  for (const QString& id : comboIdentifiers()) {
    const QString name = id == QLatin1String(CombinedIdentifier) ? tv::mainBundleLocalizedString(QStringLiteral("Combined"))
                                                                  : displayName(id);
    auto* item = menu->addItem(textFormat(QStringLiteral("Show %@ module"), name), this,
                               "actionFromMenuDockToOpenWindow:", QString());
    // The tool tip carries the id that actionFromMenuDockToOpenWindow() reads back. Changing it to
    // a friendlier text would break the menu action.
    item->setToolTip(id);
  }
  return menu;
}

void VKMComboController::actionFromMenuDockToOpenWindow(tv::MenuItem* item) {
  if (item) openWindowForBundleIdentifier(item->toolTip());
}

tv::Menu* VKMComboController::applicationMenuWith(const QList<tv::MenuItem*>& items) const {
  // Works on a copy, so the template keeps its placeholder for the next menu. Without a template
  // an empty menu is the start.
  tv::Menu* menu = applicationMenu_ ? applicationMenu_->copy() : new tv::Menu;
  // If the template has no placeholder, the utilities go to the end of the menu.
  int index = menu->indexOfItemWithTag(kUtilitiesSlotTag);
  if (index >= 0)
    menu->removeItemAtIndex(index);
  else
    index = menu->numberOfItems();
  // Without utilities the separators around the slot would meet: one goes.
  const auto separatorAt = [menu](int i) {
    // The range check matters at both ends: the slot can be the first item, and index equals the
    // item count when there was no slot.
    return i >= 0 && i < menu->numberOfItems() && menu->itemAtIndex(i)->isSeparatorItem();
  };
  // Say the template is item, separator, slot, separator, item. Removing the slot at index 2
  // leaves separators at 1 and 2; with no utilities to put between them, the one at 2 goes. With
  // utilities both stay and frame them.
  if (items.isEmpty() && separatorAt(index - 1) && separatorAt(index)) menu->removeItemAtIndex(index);
  // Each goes in at the same index, so they end up in reverse order.
  for (tv::MenuItem* item : items) menu->insertItem(item, index);
  return menu;
}

tv::Menu* VKMComboController::prefStandaloneMenu(const QString& id) {
  QList<tv::MenuItem*> items;
  // Items are copied, so the module's own menu keeps its items and can be used for further menus.
  if (tv::Menu* utilities = moduleMenuPref(id))
    for (tv::MenuItem* item : utilities->items()) items.append(item->copy());
  return applicationMenuWith(items);
}

// Merges several modules' menus and keeps one item per title. The map is sorted by module id, so
// among equal titles the one from the lowest id wins, and its action is the one the menu offers.
// Items with empty titles count as equal too. The result consists of copies for the caller to put
// in a menu.
QList<tv::MenuItem*> VKMComboController::collectUniqueItems(const QVariantMap& menus) const {
  QList<tv::MenuItem*> out;
  QSet<QString> titles;
  for (const QVariant& v : menus) {
    auto* menu = qobject_cast<tv::Menu*>(v.value<QObject*>());
    if (!menu) continue;
    for (tv::MenuItem* item : menu->items()) {
      if (titles.contains(item->title())) continue;
      titles.insert(item->title());
      out.append(item->copy());
    }
  }
  return out;
}

tv::Menu* VKMComboController::prefComboMenu() {
  // The utilities come from what the window view currently holds, so they cover the combined
  // modules only. Before that view exists the menu is the bare template.
  const QVariantMap menus = combinedWindowView_ ? combinedWindowView_->property("combinedMenuPreferences").toMap() : QVariantMap();
  return applicationMenuWith(collectUniqueItems(menus));
}

tv::Menu* VKMComboController::mainUtilitiesMenu() {
  auto* menu = new tv::Menu;
  // Unlike prefComboMenu(), this draws on appUtilitiesForMenu_, which addModule() fills for
  // stand-alone and combined modules alike.
  for (tv::MenuItem* item : collectUniqueItems(appUtilitiesForMenu_)) menu->addItem(item);
  return menu;
}

void VKMComboController::setApplicationMenu(tv::Menu* menu) {
  // A copy is kept, so later changes to the caller's menu have no effect here. Null clears the
  // template, and the rebuilt menus then hold the utilities alone.
  applicationMenu_.reset(menu ? menu->copy() : nullptr);
  // Items made before: their menus are built again from the new template.
  for (auto it = combos_.begin(); it != combos_.end(); ++it)
    it->second->setPrefMenu(it->first == QLatin1String(CombinedIdentifier) ? prefComboMenu() : prefStandaloneMenu(it->first));
}

// --- settings ---

QVariant VKMComboController::getValueFromThePrefDico(const QString& key) const {
  return VKMUserDefaults::getValueFromThePrefDico(key);
}

void VKMComboController::updateThePrefDico(qint64 value, const QString& key) {
  VKMUserDefaults::updateThePrefDicoWithObject(QVariant::fromValue<qint64>(value), key);
}

// Each getter reads one preference into its member and then runs the matching update method, which
// passes it on to the existing items.
void VKMComboController::loadPreferences() {
  getColorFromUserDefault();
  getWindowTransparency();
  getWindowMode();
  getWindowInAllSpace();
  getWindowOpacity();
}

void VKMComboController::getColorFromUserDefault() {
  backgroundColor_ = tv::integerValue(getValueFromThePrefDico(QStringLiteral("vkmBackgroundColor")));
  updateBackgroundColor();
}

void VKMComboController::getWindowTransparency() {
  const QVariant v = getValueFromThePrefDico(QStringLiteral("vkmWindowTransparency"));
  // Transparency is on unless the preference says otherwise, so a missing value has to be told
  // apart from a stored false.
  windowTransparency_ = v.isValid() ? tv::UserDefaults::boolValue(v) : true;
  updateTransparency();
}

void VKMComboController::getWindowMode() {
  applicationType_ = tv::integerValue(getValueFromThePrefDico(QStringLiteral("vkmApplicationType")));
  updateWindowMode();
}

void VKMComboController::getWindowInAllSpace() {
  visibleInAllSpace_ =
      tv::UserDefaults::boolValue(getValueFromThePrefDico(QStringLiteral("vkmWindowVisibleInAllSpace")));
  updateVisibleInAllSpace();
}

void VKMComboController::getWindowOpacity() {
  // The stored value passes through the slider's range helper instead of being used raw, so a
  // missing or odd preference is dealt with in one place.
  windowOpacity_ = vkm::sliderValueInForce(vkm::kOpacityRange, getValueFromThePrefDico(vkm::kSlideOpacityKey));
  updateOpacity();
}

// Not part of loadPreferences(), because it opens windows and at that stage there are no items. It
// only ever opens: with the preference off, nothing is closed.
void VKMComboController::getWindowVisibleAtLaunch() {
  visibleAtLaunch_ = tv::UserDefaults::boolValue(getValueFromThePrefDico(QStringLiteral("vkmShowWindowAtLogin")));
  if (visibleAtLaunch_ != 0) updateWindowAtLaunch();
}

// Goes through the items for the update methods. The guarded pointers let the loop pass over an
// item deleted by an earlier step, and an item added meanwhile is not visited in this round.
void VKMComboController::forEachCombo(const std::function<void(VKMMenubarItemController*)>& fn) const {
  // A snapshot: a step may add or remove items.
  std::vector<QPointer<VKMMenubarItemController>> items;
  for (const auto& [id, item] : combos_) items.emplace_back(item);
  for (const auto& item : items)
    if (item) fn(item);
}

void VKMComboController::updateBackgroundColor() {
  // Views that follow the colour's index get it through the notification; the items get the
  // resolved colour below.
  tv::NotificationCenter::defaultCenter().post(kBackgroundColorIntegerDidChanged,
                                               QVariant::fromValue<qint64>(backgroundColor_));
  const QColor colour = VKMBackgroundColor::backgroundColor(backgroundColor_);
  forEachCombo([&](VKMMenubarItemController* item) { item->setWindowBackgroundColor(colour); });
}

void VKMComboController::updateTransparency() {
  forEachCombo([this](VKMMenubarItemController* item) { item->setIsWindowTransparency(windowTransparency_); });
}

void VKMComboController::updateWindowMode() {
  forEachCombo([this](VKMMenubarItemController* item) { item->setWindowMode(applicationType_); });
  // The mode also concerns the application as a whole, not just the items. The mask notification
  // comes last, when both already have the new mode.
  if (applicationTypeObject_) applicationTypeObject_->setWindowMode(applicationType_);
  tv::NotificationCenter::defaultCenter().post(kUpdateVibrancyImageMask);
}

void VKMComboController::updateVisibleInAllSpace() {
  forEachCombo([this](VKMMenubarItemController* item) { item->setIsInAllSpace(visibleInAllSpace_ != 0); });
}

void VKMComboController::updateOpacity() {
  forEachCombo([this](VKMMenubarItemController* item) { item->setBackgroundOpacity(windowOpacity_); });
}

void VKMComboController::updateWindowAtLaunch() {
  forEachCombo([](VKMMenubarItemController* item) { item->openWindow(); });
}

// Runs for each new container, so that the combined item passes its current colour on to a window
// whose contents have just changed. A stand-alone item gets the same two values in
// addComboForIdentifier().
void VKMComboController::updateVKMColorForNewIdentifier() {
  if (VKMMenubarItemController* item = comboForIdentifier(QString::fromLatin1(CombinedIdentifier))) {
    item->setWindowBackgroundColorInteger(backgroundColor_);
    item->setWindowBackgroundColor(VKMBackgroundColor::backgroundColor(backgroundColor_));
  }
}

void VKMComboController::windowBackgroundColorChangedInteger(qint64 index) {
  backgroundColor_ = index;
  updateBackgroundColor();
}

// Like the handlers below, this takes the new value from the notification and applies it straight
// away, without reading or writing the preferences.
void VKMComboController::windowBackgroundColorChanged(const QVariant& object) {
  backgroundColor_ = tv::integerValue(object);
  updateBackgroundColor();
}

void VKMComboController::windowTransparencyChanged(const QVariant& object) {
  windowTransparency_ = tv::integerValue(object) != 0;
  updateTransparency();
}

void VKMComboController::windowModeChanged(const QVariant& object) {
  applicationType_ = tv::integerValue(object);
  updateWindowMode();
}

void VKMComboController::windowVisibleInAllSpaceChanged(const QVariant& object) {
  visibleInAllSpace_ = tv::integerValue(object);
  updateVisibleInAllSpace();
}

void VKMComboController::windowOpacity(const QVariant& object) {
  windowOpacity_ = tv::integerValue(object);
  updateOpacity();
}

// --- state ---

VKMMenubarItemController* VKMComboController::comboForIdentifier(const QString& id) const {
  auto it = combos_.find(id);
  return it == combos_.end() ? nullptr : it->second;
}

QStringList VKMComboController::comboIdentifiers() const {
  // A separate list, so a caller may remove items while going through it.
  QStringList ids;
  for (const auto& [id, item] : combos_) ids.append(id);
  return ids;
}

