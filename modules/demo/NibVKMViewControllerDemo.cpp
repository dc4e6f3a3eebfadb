// The nib of VKMViewControllerDemo: every view of the module, each outlet
// connected. The host wires the application's views, a widget the today views.
#include "modules/demo/VKMNotificationViewDemo.h"
#include "modules/demo/VKMOverviewViewDemo.h"
#include "modules/demo/VKMPanelViewDemo.h"
#include "modules/demo/VKMPreferencesViewDemo.h"
#include "modules/demo/VKMStatusbarViewDemo.h"
#include "modules/demo/VKMViewControllerDemo.h"
#include "platform/bundle/Nib.h"

namespace {

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewControllerDemo*>(nib.owner());
  auto* root = nib.make<QWidget>();
  root->resize(270, 120);
  auto* statusbar = nib.make<VKMStatusbarViewDemo>();
  auto* compact = nib.make<VKMPanelViewDemo>(root);
  auto* expanded = nib.make<VKMPanelViewDemo>();
  auto* todayExpanded = nib.make<VKMPanelViewDemo>();
  auto* todayCompact = nib.make<VKMPanelViewDemo>();
  auto* todayMini = nib.make<VKMPanelViewDemo>();
  auto* overview = nib.make<VKMOverviewViewDemo>();
  auto* preferences = nib.make<VKMPreferencesViewDemo>();
  auto* alerts = nib.make<VKMNotificationViewDemo>();
  // Sizes as the panels and the today widget show them.
  compact->setFrame(QRectF(0, 0, 270, 60));
  expanded->setFrame(QRectF(0, 0, 270, 120));
  todayExpanded->setFrame(QRectF(0, 0, 320, 150));
  todayCompact->setFrame(QRectF(0, 0, 320, 60));
  todayMini->setFrame(QRectF(0, 0, 160, 60));
  if (!owner) return;
  owner->setView(root);
  owner->setStatusbarview(statusbar);
  owner->setStatusbarcompactview(compact);
  owner->setStatusbarExpandedview(expanded);
  owner->setStatusbarTodayExpandedview(todayExpanded);
  owner->setStatusbarTodayCompactview(todayCompact);
  owner->setStatusbarTodayMiniview(todayMini);
  owner->setStatusbarTodayOverviewview(overview);
  owner->setPreferencesview(preferences);
  owner->setPreferenceNotificationview(alerts);
}

}  // namespace

TV_REGISTER_NIB("VKMViewControllerDemo", build)
