// The nib of VKMViewsControllerNET.
#include "modules/network/VKMViewsControllerNET.h"
#include "platform/bundle/Nib.h"

#include <QWidget>

namespace {

void build(tv::NibLoading& nib) {
  auto* owner = qobject_cast<VKMViewsControllerNET*>(nib.owner());
  auto* root = nib.make<QWidget>();
  if (!owner) return;
  owner->setView(root);
}

}  // namespace

TV_REGISTER_NIB("VKMViewsControllerNET", build)
