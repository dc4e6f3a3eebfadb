/*
 * Ties the CPU module's settings controls, stored preferences and views together. loadPreferences
 * sets the controls from the store and passes them through selectedMattrixButtonState or
 * selectSubItemsDisplayed, which post the values; the actions take the same route after a user's
 * change and also store the result. The controller observes one of its own notifications, so the
 * chosen core mode comes back into cpudisplayedcoretype_ and decides which series updateViews adds
 * to the graphs. Calls from the model's or the graphics queue are moved to the main queue, where a
 * QPointer drops those that outlive the controller.
 */
#include "modules/cpu/VKMViewsController.h"

#include "common/kit/VKMControlTags.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMPreferenceNotificationview.h"
#include "modules/cpu/VKMStatusbarCompactview.h"
#include "modules/cpu/VKMStatusbarExpandedview.h"
#include "modules/cpu/VKMStatusbarOverviewView.h"
#include "modules/cpu/VKMStatusbarview.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"

TV_REGISTER_CLASS(VKMViewsController)

namespace {

// Keys in the module's settings, used for both reading and writing. A changed spelling, even of
// case as in cpucoresdisplayed, would leave the values users have already stored unread.
const QString kShowDisplay = QStringLiteral("showDisplay");
const QString kSubItemsDisplayed = QStringLiteral("subItemsDisplayed");
const QString kShowGraph = QStringLiteral("showGraph");
const QString kGaugeType = QStringLiteral("gaugeType");
const QString kCpuTop5Type = QStringLiteral("cpuTop5Type");
const QString kCpuCoresDisplayed = QStringLiteral("cpucoresdisplayed");
const QString kGfxGPU = QStringLiteral("gfxGPU");

// The value travels as the notification's object, a qint64 in a QVariant; observers get it back
// with toLongLong, as menuBarCoresDisplayedDidChange does.
void post(const QString& name, qint64 value) { tv::NotificationCenter::defaultCenter().post(name, QVariant(value)); }

}  // namespace

VKMViewsController::VKMViewsController() = default;

VKMViewsController::~VKMViewsController() {
  // First of all: a report under way from the graphics queue ends before
  // anything of this object goes.
  gfxObject_.reset();
}

// Null when the view is unset or of another class, so callers test the result.
VKMStatusbarview* VKMViewsController::menuBarView() const { return qobject_cast<VKMStatusbarview*>(statusbarview()); }

VKMPreferenceNotificationview* VKMViewsController::alertsPane() const {
  return qobject_cast<VKMPreferenceNotificationview*>(preferenceNotificationview());
}

void VKMViewsController::awakeFromNib() {
  VKMGenericViewController::awakeFromNib();
  // A widget makes no GFXObject, so gfxGPUCardInUse_ stays false there unless it is set from
  // outside, and loadPreferences then skips the graphics setting.
  if (!isTodayExtention()) {
    gfxObject_ = std::make_unique<GFXObject>();
    gfxObject_->setDelegate(this);
    // Must come before loadPreferences below, which restores the graphics switch only when this
    // flag is set.
    setGfxGPUCardInUse(gfxObject_->isDualGPUCard());
    if (YRSystemInfo::hasEfficiencyCluster() && popupCPUCoresDisplayed) {
      // Looks the item up by its tag, not its position; findData gives -1 when no item carries tag
      // 1, and the titles then stay as they are.
      const int index = popupCPUCoresDisplayed->findData(QVariant(qint64(1)));
      if (index >= 0) popupCPUCoresDisplayed->setItemText(index, VKMLoc(QStringLiteral("Efficiency-Performance combined")));
    }
  }
  cores_.readEfficiencyCluster();
  loadPreferences();
}

void VKMViewsController::registerNotification() {
  auto& center = tv::NotificationCenter::defaultCenter();
  // This controller is also the sender: selectedMattrixButtonState posts the popup's tag under
  // this name, both on a user's change and on each load.
  center.addObserver(this, cpu::kCoresDisplayed,
                     [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
  center.addObserver(this, vkm::kTodaySettingsChangedReceived, [this](const tv::Notification&) { loadPreferences(); });
}

void VKMViewsController::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_ = n.object.toLongLong();
}

qint64 VKMViewsController::selectedMattrixButtonState(QObject* control) {
  qint64 value = 0;
  // The class of the control decides what its value is: the selected cell's tag, the selected
  // item's tag or the button's state. Other classes, and null, give 0.
  if (auto* matrix = qobject_cast<tv::Matrix*>(control))
    value = vkm::selectedCellTag(matrix);
  else if (auto* popup = qobject_cast<tv::PopUpButton*>(control))
    value = vkm::selectedTag(popup);
  else if (auto* button = qobject_cast<tv::Button*>(control))
    value = button->state();
  // Without this return a null control would equal the first outlet that is not connected, and a 0
  // would be announced for a setting that has no control.
  if (!control) return value;

  if (control == popupCPUCoresDisplayed) {
    post(cpu::kCoresDisplayed, value);
  } else if (control == btnShowGraph) {
    post(cpu::kShowGraph, value);
  } else if (control == gpugfxBtn) {
    // Monitoring is switched before the announcement, so observers of the status hear of it after
    // the change. In a widget there is no gfxObject_ and only the notification goes out.
    if (gfxObject_) {
      if (value != 0)
        gfxObject_->activateGPUMonitoring();
      else
        gfxObject_->deActivateGPUMonitoring();
    }
    post(cpu::kGFXGPUStatusChanged, value);
  } else if (control == popupCPUTop5Type) {
    post(cpu::kTop5Type, value);
  } else if (control == popupGaugeType) {
    post(cpu::kMenuBarGaugeType, value);
  } else if (control == showDisplayButton) {
    post(cpu::kIconStatusChanged, value);
  }
  return value;
}

// Builds the mask afresh from three controls, so a change to one of them keeps the others' bits.
// With display cell 1 selected, the gauge off and the name on, the result is kSubItemText |
// kSubItemName. A missing button leaves its bit clear.
qint64 VKMViewsController::selectSubItemsDisplayed(QObject*) {
  qint64 mask = 0;
  if (vkm::selectedCellTag(showDisplayButton) == 1) mask |= cpu::kSubItemText;
  if (showGauge && showGauge->state() != 0) mask |= cpu::kSubItemGauge;
  if (showModuleName && showModuleName->state() != 0) mask |= cpu::kSubItemName;
  post(cpu::kIconSubItemsChanged, mask);
  return mask;
}

void VKMViewsController::loadPreferences() {
  VKMPreferencesForModules* settings = vkmPreferencesDefault();
  const QString id = bundleIdentifier();
  // Gives an invalid QVariant when there is no settings store, so the defaults below serve that
  // case as well as a key never written.
  auto value = [&](const QString& key) { return settings ? settings->objectForKey(key, id) : QVariant(); };

  const QVariant display = value(kShowDisplay);
  // Cell 1 is the default. The display cell has to be set first, because both the default mask and
  // selectSubItemsDisplayed read it.
  vkm::selectOnlyCellWithTag(showDisplayButton, display.isValid() ? display.toLongLong() : 1);
  selectedMattrixButtonState(showDisplayButton);

  const QVariant subItems = value(kSubItemsDisplayed);
  // With nothing stored the mask is 6, plus kSubItemText when display cell 1 is selected.
  const qint64 mask = subItems.isValid()
                          ? subItems.toLongLong()
                          : 6 + (vkm::selectedCellTag(showDisplayButton) == 1 ? cpu::kSubItemText : 0);
  if (showGauge) showGauge->setState((mask & cpu::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((mask & cpu::kSubItemName) ? 1 : 0);
  // Announces the mask as the controls now show it, not as it was stored: the text bit follows the
  // display cell even if the stored mask differs.
  selectSubItemsDisplayed();

  // A missing value counts as off, since an invalid QVariant is passed on to boolValue.
  if (btnShowGraph) btnShowGraph->setState(tv::UserDefaults::boolValue(value(kShowGraph)) ? 1 : 0);
  selectedMattrixButtonState(btnShowGraph);

  const QVariant gauge = value(kGaugeType);
  // With nothing stored the popup keeps the item it already shows, and that item's tag is
  // announced.
  if (gauge.isValid()) vkm::selectItemWithTag(popupGaugeType, gauge.toLongLong());
  selectedMattrixButtonState(popupGaugeType);

  const QVariant top5 = value(kCpuTop5Type);
  if (top5.isValid()) vkm::selectItemWithTag(popupCPUTop5Type, top5.toLongLong());
  selectedMattrixButtonState(popupCPUTop5Type);

  // Unlike the two popups above, this one has no validity check: a missing value converts to 0, so
  // the item with tag 0 is asked for.
  vkm::selectItemWithTag(popupCPUCoresDisplayed, value(kCpuCoresDisplayed).toLongLong());
  selectedMattrixButtonState(popupCPUCoresDisplayed);

  if (gfxGPUCardInUse_) {
    if (gpugfxBtn) gpugfxBtn->setState(tv::UserDefaults::boolValue(value(kGfxGPU)) ? 1 : 0);
    // Goes beyond announcing: on each load this also starts or stops GPU monitoring to match the
    // restored switch.
    selectedMattrixButtonState(gpugfxBtn);
  }
}

void VKMViewsController::store(const QString& key, qint64 value) {
  // The bundle identifier keeps this module's keys apart from other modules' in the store. Without
  // a store the value is dropped, though it has already been announced.
  if (VKMPreferencesForModules* settings = vkmPreferencesDefault()) settings->setObject(value, key, bundleIdentifier());
}

// Each action reads its control and writes the setting once the event that
// changed the control is over.
void VKMViewsController::actionSelectBarDisplay(QObject*) {
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    self->store(kShowDisplay, self->selectedMattrixButtonState(self->showDisplayButton));
    // The display choice supplies the mask's text bit, so changing it means storing the mask again
    // as well.
    self->store(kSubItemsDisplayed, self->selectSubItemsDisplayed());
  });
}

void VKMViewsController::actionSelectShowGraph(QObject*) {
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self] {
    if (self) self->store(kShowGraph, self->selectedMattrixButtonState(self->btnShowGraph));
  });
}

void VKMViewsController::actionSelectShowLabel3Letters(QObject*) {
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self] {
    // The name and gauge switches share one stored mask, which is why actionSelectShowGauge simply
    // forwards here.
    if (self) self->store(kSubItemsDisplayed, self->selectSubItemsDisplayed());
  });
}

void VKMViewsController::actionSelectShowGauge(QObject* sender) { actionSelectShowLabel3Letters(sender); }

void VKMViewsController::actionSelectGaugeType(QObject*) {
  selectedMattrixButtonState(popupGaugeType);
  // The tag is read now and only the write is deferred, so the stored value is the one just
  // announced, even if the selection changes before the queued block runs. The other two popup
  // actions work alike.
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self, tag] {
    if (self) self->store(kGaugeType, tag);
  });
}

void VKMViewsController::actionSelectCPUTop5Type(QObject*) {
  selectedMattrixButtonState(popupCPUTop5Type);
  const qint64 tag = vkm::selectedTag(popupCPUTop5Type);
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self, tag] {
    if (self) self->store(kCpuTop5Type, tag);
  });
}

void VKMViewsController::actionSelectCPUCoresDisplayed(QObject*) {
  selectedMattrixButtonState(popupCPUCoresDisplayed);
  const qint64 tag = vkm::selectedTag(popupCPUCoresDisplayed);
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self, tag] {
    if (self) self->store(kCpuCoresDisplayed, tag);
  });
}

void VKMViewsController::actionMonitorGfxGPU(QObject*) {
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self] {
    // The helper starts or stops monitoring before it returns the state, so the switch takes
    // effect and is then stored.
    if (self) self->store(kGfxGPU, self->selectedMattrixButtonState(self->gpugfxBtn));
  });
}

void VKMViewsController::updateBasicCpuCoresInformation(const QVariantMap& info) {
  // The views are the main queue's: counts that come from the model's queue
  // are handed over there, ahead of that cycle's view update.
  if (!tv::dispatch::isMainThread()) {
    // The block holds its own copy of info and calls this method again on the main queue, where
    // the thread check passes. If the controller has gone by then, the counts are dropped.
    QPointer<VKMViewsController> self(this);
    tv::dispatch::mainAsync([self, info] {
      if (self) self->updateBasicCpuCoresInformation(info);
    });
    return;
  }
  // Kept here as well as in the views, because updateViews needs the counts to know how many
  // series to feed.
  cores_.setInformation(info);
  if (isTodayExtention()) {
    if (auto* v = qobject_cast<VKMStatusbarCompactview*>(statusbarTodayCompactview())) v->setCpuCoresInformation(info);
    if (auto* v = qobject_cast<VKMStatusbarExpandedview*>(statusbarTodayExpandedview()))
      v->setCpuCoresInformation(info);
    if (auto* v = qobject_cast<VKMStatusbarOverviewView*>(statusbarTodayOverviewview()))
      v->setCpuCoresInformation(info);
  } else {
    if (VKMStatusbarview* v = menuBarView()) v->setCpuCoresInformation(info);
    if (auto* v = qobject_cast<VKMStatusbarExpandedview*>(statusbarExpandedview())) v->setCpuCoresInformation(info);
    if (auto* v = qobject_cast<VKMStatusbarCompactview*>(statusbarcompactview())) v->setCpuCoresInformation(info);
  }
}

// Hides or shows the label and switch together and passes the flag to the alerts pane. It does not
// touch monitoring or the stored setting.
void VKMViewsController::setGfxGPUCardInUse(bool inUse) {
  gfxGPUCardInUse_ = inUse;
  if (gpugfxTxtField) gpugfxTxtField->setHidden(!inUse);
  if (gpugfxBtn) gpugfxBtn->setHidden(!inUse);
  if (VKMPreferenceNotificationview* pane = alertsPane()) pane->setGfxGPUCardInUse(inUse);
}

void VKMViewsController::GPUCardTypeIs(const QVariant& type) {
  // Converted before the hop, so the block carries a plain number; a value that cannot be
  // converted becomes 0.
  const qint64 card = type.toLongLong();
  QPointer<VKMViewsController> self(this);
  tv::dispatch::mainAsync([self, card] {
    if (!self) return;
    if (VKMStatusbarview* v = self->menuBarView()) v->setGputype(card);
    if (VKMPreferenceNotificationview* pane = self->alertsPane()) pane->setGpuType(card);
  });
}

void VKMViewsController::updateViews() {
  QPointer<VKMViewsController> self(this);
  auto work = [self] {
    if (!self) return;
    const QVariantMap data = self->modelData();
    // The graphs get their new values before any view below is updated, so a redraw can include
    // this cycle.
    if (VKMGraphArraysMultiple* graphs = self->grapharrayobjMultiple) {
      const qint64 mode = self->cpudisplayedcoretype_;
      const qint64 n = self->cores_.count(mode);
      // Index i serves both as the core entry and as the graph series. Shares are scaled to
      // percent: 0.25 is added as 25. With a count of 4, series 0 to 3 each get one value; with a
      // count of 0 none does.
      for (qint64 i = 0; i < n; ++i) graphs->addNewValue(self->cores_.share(data, mode, i) * 100.0f, i);
    }
    if (self->isTodayExtention()) {
      for (VKMGenericStatusbarCompactExpandedView* v :
           {self->statusbarTodayExpandedview(), self->statusbarTodayCompactview(), self->statusbarTodayMiniview(),
            self->statusbarTodayMiniTop5view()})
        if (v) v->updateView();
      if (VKMGenericOverviewView* v = self->statusbarTodayOverviewview()) v->updateView();
      // A widget ends here: the menu-bar view, the application's panels and the alerts pane belong
      // to the other branch.
      return;
    }
    if (VKMGenericStatusbarview* v = self->statusbarview()) v->updateView();
    if (VKMGenericStatusbarCompactExpandedView* v = self->statusbarcompactview()) v->updateView();
    if (VKMGenericStatusbarCompactExpandedView* v = self->statusbarExpandedview()) v->updateView();
    if (VKMPreferenceNotificationview* pane = self->alertsPane()) pane->updateNotificationStatus();
  };
  // The module controller calls this on the main queue already.
  if (tv::dispatch::isMainThread())
    work();
  else
    tv::dispatch::mainAsync(work);
}
