/*
 * Reads the demo's label setting and passes each refresh on to the views of the process it runs
 * in, today views in a widget and application views elsewhere. It also counts loads and updates
 * and notes whether updates stayed on the main thread.
 */
#include "modules/demo/VKMViewControllerDemo.h"

#include "common/modules/VKMGenericOverviewView.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "common/modules/VKMGenericStatusbarview.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"

TV_REGISTER_CLASS(VKMViewControllerDemo)

void VKMViewControllerDemo::registerNotification() {
  // In a widget process the bridge announces changed settings this way.
  tv::NotificationCenter::defaultCenter().addObserver(this, vkm::kTodaySettingsChangedReceived,
                                                      [this](const tv::Notification&) { loadPreferences(); });
}

void VKMViewControllerDemo::loadPreferences() {
  // Counts the call itself, so it rises even when there is no store and label_ keeps its old text.
  ++preferencesLoads_;
  if (VKMPreferencesForModules* store = vkmPreferencesDefault())
    label_ = store->objectForKey(QStringLiteral("label"), bundleIdentifier()).toString();
}

void VKMViewControllerDemo::updateViews() {
  // The flag is only ever cleared, so one update off the main thread stays visible after later
  // correct ones.
  if (!tv::dispatch::isMainThread()) viewsOnMainThread_ = false;
  if (isTodayExtention()) {
    for (VKMGenericStatusbarCompactExpandedView* v :
         {statusbarTodayExpandedview(), statusbarTodayCompactview(), statusbarTodayMiniview()})
      if (v) v->updateView();
    if (statusbarTodayOverviewview()) statusbarTodayOverviewview()->updateView();
  } else {
    if (statusbarview()) statusbarview()->updateView();
    for (VKMGenericStatusbarCompactExpandedView* v : {statusbarcompactview(), statusbarExpandedview()})
      if (v) v->updateView();
  }
  // Raised last, so a new count means that the views' updateView calls have returned.
  ++viewUpdates_;
}
