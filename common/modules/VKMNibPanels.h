#pragma once
// What every module's nib does with its two panels: make them, build each with
// the same parts (the colour object, and the history where the panels draw
// one) and hand them to the view controller as its compact and expanded
// views.
#include "common/modules/VKMGenericViewController.h"
#include "platform/bundle/Nib.h"

#include <utility>

namespace vkm::nib {

template <class Compact, class Expanded, class... Parts>
std::pair<Compact*, Expanded*> panels(tv::NibLoading& nib, VKMGenericViewController* owner, Parts*... parts) {
  auto* compact = nib.make<Compact>();
  compact->buildContent(parts...);
  auto* expanded = nib.make<Expanded>();
  expanded->buildContent(parts...);
  if (owner) {
    owner->setStatusbarcompactview(compact);
    owner->setStatusbarExpandedview(expanded);
  }
  return {compact, expanded};
}

}  // namespace vkm::nib
