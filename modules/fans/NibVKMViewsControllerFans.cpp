// The nib of VKMViewsControllerFans: the menu-bar view, the two panels, the settings
// pane with its controls, the helper prompt, the colour object and the
// panels' history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
#include "common/modules/VKMSensorPaneControls.h"
#include "common/services/VKMHelperMissing.h"
#include "modules/fans/VKMButtonFans.h"
#include "modules/fans/VKMMatrixFans.h"
#include "modules/fans/VKMPopUpButtonFans.h"
#include "modules/fans/VKMPreferencesModuleviewFans.h"
#include "modules/fans/VKMStatusbarCompactviewFans.h"
#include "modules/fans/VKMStatusbarExpandedviewFans.h"
#include "modules/fans/VKMStatusbarviewFans.h"
#include "modules/fans/VKMTextFieldFans.h"
#include "modules/fans/VKMViewsControllerFans.h"
#include "platform/bundle/Nib.h"

namespace {

using namespace vkm::pane;

// Builds the pane's controls and gives them to the owner as one set, so each one must be in
// controls before takeSharedControls is called.
void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewFans* pane, VKMViewsControllerFans* owner) {
  const SensorPane<VKMTextFieldFans, VKMMatrixFans, VKMButtonFans, VKMPopUpButtonFans> sensors{nib, pane,
                                                                                               pane->frame().height()};
  // The titles stand in the order of kTextPercentage, kTextSpeed and kTextNone (0, 1, 2); keep the
  // two in step.
  auto controls = sensors.sharedControls(
      QStringLiteral("Fan in the menu bar:"),
      {QStringLiteral("Show percentage"), QStringLiteral("Show speed"), QStringLiteral("Hide text")}, 120);
  // The y is counted down from sensors.top: a top of 250, the height the pane's constructor sets,
  // gives 26.
  controls.graph =
      checkBox<VKMButtonFans>(nib, pane, QStringLiteral("Show graph"), QRectF(210, sensors.top - 224, 210, 18), 0);
  // Without an owner the controls still exist in the pane, but nothing takes them.
  if (owner) owner->takeSharedControls(controls);
}

// The colour object and the history come first because the menu-bar view and the panels are handed
// them while being built.
void build(tv::NibLoading& loading) {
  vkm::nib::ModuleNib<VKMViewsControllerFans> nib(loading);
  auto* colors = nib.shared<VKMColor>();
  auto* history = nib.history<VKMGraphArrays>();
  auto* root = loading.make<QWidget>();
  nib.menuBar(loading.make<VKMStatusbarviewFans>())->buildContent(loading, colors);
  nib.panels<VKMStatusbarCompactviewFans, VKMStatusbarExpandedviewFans>(colors, history);
  auto* preferences = loading.make<VKMPreferencesModuleviewFans>();
  buildPreferences(loading, preferences, nib.owner);
  nib.helperMissing<VKMHelperMissing>();
  // The null stands in the alerts pane's place, since fans have no notifications.
  nib.handOverPanes(preferences, nullptr, root);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerFans", build)
