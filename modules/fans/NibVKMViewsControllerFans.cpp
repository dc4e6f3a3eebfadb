// The nib of VKMViewsControllerFans: the menu-bar view, the two panels, the settings
// pane with its controls, the helper prompt, the colour object and the
// panels' history.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/kit/VKMPaneControls.h"
#include "common/modules/VKMModuleNib.h"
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

void buildPreferences(tv::NibLoading& nib, VKMPreferencesModuleviewFans* pane, VKMViewsControllerFans* owner) {
  const double top = pane->frame().height();
  auto label = [&](const char* text, double y) {
    caption<VKMTextFieldFans>(nib, pane, QString::fromLatin1(text), QRectF(20, top - y, 190, 18));
  };
  label("Fan in the menu bar:", 36);
  auto* fanList = nib.make<VKMPopUpButtonFans>(pane);
  fanList->setFrame(QRectF(210, top - 38, 210, 22));
  label("Menu bar:", 64);
  auto* text = radioColumn<VKMMatrixFans>(
      nib, pane, QRectF(210, top - 120, 210, 58),
      {QStringLiteral("Show percentage"), QStringLiteral("Show speed"), QStringLiteral("Hide text")});
  text->selectCellAtRow(0);
  auto* name =
      checkBox<VKMButtonFans>(nib, pane, QStringLiteral("Show module name"), QRectF(210, top - 146, 210, 18), 1);
  auto* gauge = checkBox<VKMButtonFans>(nib, pane, QStringLiteral("Show gauge"), QRectF(210, top - 170, 210, 18), 1);
  label("Gauge:", 196);
  auto* gaugeType = taggedPopUp<VKMPopUpButtonFans>(
      nib, pane, QRectF(210, top - 198, 160, 22),
      {{QStringLiteral("Bar"), 0}, {QStringLiteral("Pie chart"), 1}, {QStringLiteral("Circular chart"), 2}});
  vkm::selectItemWithTag(gaugeType, 1);
  auto* graph = checkBox<VKMButtonFans>(nib, pane, QStringLiteral("Show graph"), QRectF(210, top - 224, 210, 18), 0);
  if (!owner) return;
  owner->takeSharedControls({fanList, text, name, gauge, gaugeType, graph});
}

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
  nib.handOverPanes(preferences, nullptr, root);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerFans", build)
