#pragma once
// What every module's nib does around its own views and controls: the parts
// the views share live as long as the view controller, the alerts pane gets
// its controls, the panes are handed to the view controller (whose view is
// the settings pane unless the nib has a view of its own), and a widget
// process never shows a module's menu-bar view or panels.
#include "common/kit/VKMGaugeStatusbarview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/modules/VKMGenericViewController.h"
#include "common/modules/VKMNibPanels.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "platform/bundle/Nib.h"
#include "platform/gui/Font.h"

#include <utility>

namespace vkm::nib {

template <class Owner>
struct ModuleNib {
  explicit ModuleNib(tv::NibLoading& loading) : nib(loading), owner(qobject_cast<Owner*>(loading.owner())) {}

  tv::NibLoading& nib;
  Owner* const owner;  // none when the nib is loaded without its view controller

  // A part the views share (the colour object, a history), kept by the view
  // controller.
  template <class Part>
  Part* shared() {
    auto* part = nib.make<Part>();
    if (owner) part->setParent(owner);
    return part;
  }

  // The history the view controller feeds (its `grapharrayobj`), kept by it.
  template <class History>
  History* history() {
    auto* history = shared<History>();
    if (owner) owner->grapharrayobj = history;
    return history;
  }

  // The alerts pane, with its controls where it builds its own.
  template <class Alerts>
  Alerts* alerts() {
    auto* pane = nib.make<Alerts>();
    if constexpr (requires { pane->buildContent(); }) pane->buildContent();
    return pane;
  }

  // The panes: the view controller's view is `root`, or the settings pane
  // when the nib has no view of its own.
  void handOverPanes(VKMGenericPreferencesModuleview* settings, VKMGenericPreferenceNotificationview* alerts = nullptr,
                     QWidget* root = nullptr) const {
    if (!owner) return;
    owner->setView(root ? root : settings);
    owner->setPreferencesview(settings);
    if (alerts) owner->setPreferenceNotificationview(alerts);
  }

  template <class Statusbar>
  Statusbar* menuBar(Statusbar* view) const {
    if (owner) owner->setStatusbarview(view);
    return view;
  }

  template <class Compact, class Expanded, class... Parts>
  std::pair<Compact*, Expanded*> panels(Parts*... parts) {
    return vkm::nib::panels<Compact, Expanded>(nib, owner, parts...);
  }

  // The prompt shown instead of the settings pane while the helper is missing.
  template <class Prompt>
  Prompt* helperMissing() {
    auto* prompt = nib.make<Prompt>();
    if (owner) owner->setHelperMissingView(prompt);
    return prompt;
  }

  // Whether the module's own views (menu-bar view, panels) are made: there is
  // a view controller to take them and the process is not a widget.
  bool showsViews() const { return owner && !YRIsTodayExtenstion::isTodayExtention(); }
};

// The width a percentage field starts at: a two-digit value's. A one-digit
// value keeps the width it finds, so any other start would move the item the
// first time the value reaches 10 %.
inline constexpr double kPercentTextWidth = 28;

// A menu-bar view's value text: the 11-point system font, right-aligned.
inline VKMMenuBarText* valueText(tv::NibLoading& nib, QWidget* view, const QRectF& frame) {
  auto* text = nib.make<VKMMenuBarText>(frame, view);
  text->setFont(tv::systemFont(tv::fontWeight::Regular, 11));
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return text;
}

// The parts of a text, name and gauge menu-bar view, each at its frame, and
// the colour object they follow.
inline void gaugeViewParts(tv::NibLoading& nib, VKMGaugeStatusbarview* view, VKMColor* colors, const QRectF& text,
                           const QRectF& name, const QRectF& gauge) {
  auto* value = valueText(nib, view, text);
  auto* letters = nib.make<VKMModuleNameStatusBarView>(name, view);
  auto* meter = nib.make<VKMGaugeview>(gauge, view);
  view->setColorObject(colors);
  view->setPercentageLabel(value);
  view->setLabel3LettersContainer(letters);
  view->setGaugeView(meter);
}

}  // namespace vkm::nib
