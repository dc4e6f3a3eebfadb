/*
 * Connects one module's data and settings to its views. After the nib has set the outlets,
 * awakeFromNib binds modelData to the views of the current process kind and lets the subclass
 * register its observers; from then on each setModelData stores the sample and signals the change.
 * Settings are read and written through a store that the controller does not own, under the
 * module's bundle identifier. Writes go either straight to the store or through a global queue
 * with a follow-up on the main queue.
 */
#include "common/modules/VKMGenericViewController.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMGenericOverviewView.h"
#include "common/modules/VKMGenericPreferenceNotificationview.h"
#include "common/modules/VKMGenericPreferencesModuleview.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMLocalization.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

TV_REGISTER_CLASS(VKMGenericViewController)

namespace {
// A module need not have every view: an outlet left unconnected is null and is passed over.
void bindModelData(QObject* view, VKMGenericViewController* controller) {
  if (view) tv::bind(view, "modelData", controller, "modelData");
}
void unbindModelData(QObject* view) {
  if (view) tv::unbind(view, "modelData");
}
}  // namespace

VKMGenericViewController::VKMGenericViewController() = default;

// A virtual call in a destructor reaches this class's version, never a subclass's override. A
// subclass that binds more in its own bindDataModel has to undo that in its own destructor.
VKMGenericViewController::~VKMGenericViewController() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  unBindDataModel();
}

QString VKMGenericViewController::VKMLoc(const QString& key) const { return vkm::localizedString(this, key); }

bool VKMGenericViewController::isTodayExtention() const { return YRIsTodayExtenstion::isTodayExtention(); }

void VKMGenericViewController::awakeFromNib() {
  bindDataModel();
  registerNotification();
}

// The outlets must be set by now: their setters only store the pointer, so a view connected later
// stays unbound until this runs again.
void VKMGenericViewController::bindDataModel() {
  if (isTodayExtention()) {
    bindModelData(statusbarTodayExpandedview_, this);
    bindModelData(statusbarTodayCompactview_, this);
    bindModelData(statusbarTodayMiniview_, this);
    bindModelData(statusbarTodayMiniTop5view_, this);
    bindModelData(statusbarTodayOverviewview_, this);
    return;
  }
  bindModelData(statusbarview_, this);
  bindModelData(statusbarcompactview_, this);
  // The alternative outlet of the own-window panel wins when it is connected.
  bindModelData(statusbarExpandedViewXCODEFBUG_ ? static_cast<QObject*>(statusbarExpandedViewXCODEFBUG_)
                                                : static_cast<QObject*>(statusbarExpandedview_),
                this);
  bindModelData(preferenceNotificationview_, this);
}

// This also drops the controller's observers, so bindDataModel alone does not restore the earlier
// state; registerNotification has to run again too.
void VKMGenericViewController::unBindDataModel() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  if (isTodayExtention()) {
    unbindModelData(statusbarTodayExpandedview_);
    unbindModelData(statusbarTodayCompactview_);
    unbindModelData(statusbarTodayMiniview_);
    unbindModelData(statusbarTodayMiniTop5view_);
    unbindModelData(statusbarTodayOverviewview_);
    return;
  }
  unbindModelData(statusbarview_);
  unbindModelData(statusbarcompactview_);
  // Only one of the two expanded outlets was bound, but both are released, so the choice made in
  // bindDataModel need not be remembered.
  unbindModelData(statusbarExpandedview_);
  unbindModelData(statusbarExpandedViewXCODEFBUG_);
  unbindModelData(preferenceNotificationview_);
}

// An alerts pane that is not connected yet misses the id here and gets it in
// setVkmPreferencesDefault.
void VKMGenericViewController::setBundleIdentifier(const QString& bundleIdentifier) {
  bundleIdentifier_ = bundleIdentifier;
  if (preferenceNotificationview_) preferenceNotificationview_->setBundleIdentifier(bundleIdentifier_);
}

void VKMGenericViewController::setVkmPreferencesDefault(VKMPreferencesForModules* store) {
  vkmPreferencesDefault_ = store;
  if (preferenceNotificationview_) {
    // The id goes first because handing over the store makes the pane load its settings at once,
    // and those are kept per module id.
    preferenceNotificationview_->setBundleIdentifier(bundleIdentifier_);
    preferenceNotificationview_->setVkmPreferencesDefault(vkmPreferencesDefault_);
  }
  // Runs for a null store too, so overrides must cope with storedSetting answering nil.
  loadPreferences();
}

VKMPreferencesForModules* VKMGenericViewController::vkmPreferencesDefault() const {
  return vkmPreferencesDefault_.data();
}

// The sample is stored before the signal goes out, so a directly connected slot that calls
// modelData() finds the new one. Such a slot runs on the publishing thread, which may not be the
// main one.
void VKMGenericViewController::setModelData(const QVariantMap& modelData) {
  modelData_.set(modelData);
  Q_EMIT modelDataChanged(modelData);
}

void VKMGenericViewController::setPreferenceNotificationview(VKMGenericPreferenceNotificationview* v) {
  preferenceNotificationview_ = v;
}
void VKMGenericViewController::setPreferencesview(VKMGenericPreferencesModuleview* v) { preferencesview_ = v; }
void VKMGenericViewController::setStatusbarview(VKMGenericStatusbarview* v) { statusbarview_ = v; }
void VKMGenericViewController::setStatusbarcompactview(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarcompactview_ = v;
}
void VKMGenericViewController::setStatusbarExpandedview(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarExpandedview_ = v;
}
void VKMGenericViewController::setStatusbarTodayExpandedview(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarTodayExpandedview_ = v;
}
void VKMGenericViewController::setStatusbarTodayCompactview(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarTodayCompactview_ = v;
}
void VKMGenericViewController::setStatusbarTodayMiniview(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarTodayMiniview_ = v;
}
void VKMGenericViewController::setStatusbarTodayMiniTop5view(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarTodayMiniTop5view_ = v;
}
void VKMGenericViewController::setStatusbarTodayOverviewview(VKMGenericOverviewView* v) {
  statusbarTodayOverviewview_ = v;
}
void VKMGenericViewController::setStatusbarExpandedViewXCODEFBUG(VKMGenericStatusbarCompactExpandedView* v) {
  statusbarExpandedViewXCODEFBUG_ = v;
}

// The store is held weakly: once it is destroyed, this answers nil as if nothing were stored.
QVariant VKMGenericViewController::storedSetting(const QString& key) const {
  VKMPreferencesForModules* store = vkmPreferencesDefault();
  return store ? store->objectForKey(key, bundleIdentifier()) : QVariant();
}

// A stored text "42" gives 42, while "abc" gives false, and the caller's default in `out`
// survives.
bool VKMGenericViewController::storedIntegerSetting(const QString& key, qint64* out) const {
  const QVariant value = storedSetting(key);
  if (!value.isValid()) return false;
  bool ok = false;
  const qint64 v = value.toLongLong(&ok);
  if (!ok) return false;
  *out = v;
  return true;
}

bool VKMGenericViewController::storedBoolSetting(const QString& key, bool* out) const {
  const QVariant value = storedSetting(key);
  if (!value.isValid()) return false;
  *out = tv::UserDefaults::boolValue(value);
  return true;
}

// Writes on the calling thread, before returning; storeFromGlobalQueue is the variant that does
// not make the caller wait.
void VKMGenericViewController::storeSetting(const QVariant& value, const QString& key) const {
  if (VKMPreferencesForModules* store = vkmPreferencesDefault(); store && value.isValid())
    store->setObject(value, key, bundleIdentifier());
}

// The controller is checked only inside the main-queue block, right before the call, since it may
// go away during either hop. `fn` is copied into that block, so what it captures must be copyable.
void VKMGenericViewController::afterGlobalHop(std::function<void()> fn) {
  QPointer<VKMGenericViewController> self(this);
  tv::dispatch::globalAsync([self, fn = std::move(fn)] {
    tv::dispatch::mainAsync([self, fn] {
      if (self) fn();
    });
  });
}

void VKMGenericViewController::storeFromGlobalQueue(const QVariant& value, const QString& key,
                                                    std::function<void()> then) {
  // The store lives as long as the process; the controller may not.
  VKMPreferencesForModules* raw = vkmPreferencesDefault();
  // The id and store are taken now because the global block must not touch the controller. The
  // setting is therefore written even when the controller is gone by then; only `then` is dropped.
  const QString id = bundleIdentifier();
  QPointer<VKMGenericViewController> self(this);
  tv::dispatch::globalAsync([raw, id, value, key, self, then = std::move(then)] {
    // A nil value skips the write, but `then` still runs. It is queued after the write, so it can
    // read the new setting back.
    if (raw && value.isValid()) raw->setObject(value, key, id);
    tv::dispatch::mainAsync([self, then] {
      if (self && then) then();
    });
  });
}

// A null control also gives 0. As 0 can be a real tag or state as well, the result does not tell
// an unknown control from such a choice.
qint64 VKMGenericViewController::valueOfControl(QObject* control) {
  if (auto* matrix = qobject_cast<tv::Matrix*>(control)) return vkm::selectedCellTag(matrix);
  if (auto* popup = qobject_cast<tv::PopUpButton*>(control)) return vkm::selectedTag(popup);
  if (auto* button = qobject_cast<tv::Button*>(control)) return button->state();
  return 0;
}
