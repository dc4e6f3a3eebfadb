// The nib of VKMViewControllerDemo: every view of the module, each outlet
// connected. The host wires the application's views, a widget the today views.
#include "common/modules/VKMModuleNib.h"
#include "modules/demo/VKMNotificationViewDemo.h"
#include "modules/demo/VKMOverviewViewDemo.h"
#include "modules/demo/VKMPanelViewDemo.h"
#include "modules/demo/VKMPreferencesViewDemo.h"
#include "modules/demo/VKMStatusbarViewDemo.h"
#include "modules/demo/VKMViewControllerDemo.h"
#include "platform/bundle/Nib.h"

namespace {

void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewControllerDemo> nib(loading);
  auto* root = loading.make<QWidget>();
  root->resize(270, 120);
  nib.menuBar(loading.make<VKMStatusbarViewDemo>());
  auto* compact = loading.make<VKMPanelViewDemo>(root);
  auto* expanded = loading.make<VKMPanelViewDemo>();
  auto* todayExpanded = loading.make<VKMPanelViewDemo>();
  auto* todayCompact = loading.make<VKMPanelViewDemo>();
  auto* todayMini = loading.make<VKMPanelViewDemo>();
  auto* overview = loading.make<VKMOverviewViewDemo>();
  auto* preferences = loading.make<VKMPreferencesViewDemo>();
  nib.handOverPanes(preferences, nib.alerts<VKMNotificationViewDemo>(), root);
  // Sizes as the panels and the today widget show them.
  compact->setFrame(QRectF(0, 0, 270, 60));
  expanded->setFrame(QRectF(0, 0, 270, 120));
  todayExpanded->setFrame(QRectF(0, 0, 320, 150));
  todayCompact->setFrame(QRectF(0, 0, 320, 60));
  todayMini->setFrame(QRectF(0, 0, 160, 60));
  auto* owner = nib.owner;
  if (!owner) return;
  owner->setStatusbarcompactview(compact);
  owner->setStatusbarExpandedview(expanded);
  owner->setStatusbarTodayExpandedview(todayExpanded);
  owner->setStatusbarTodayCompactview(todayCompact);
  owner->setStatusbarTodayMiniview(todayMini);
  owner->setStatusbarTodayOverviewview(overview);
}

}  // namespace

TV_REGISTER_NIB("VKMViewControllerDemo", build)
