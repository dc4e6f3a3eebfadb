#pragma once
// Pictures of the application bundle that are drawn in code: black shapes
// that the views tint. "picto_vkm" (the application's pictogram, shown in the
// combined item when none of its modules is in the menu bar) and "picto_more"
// (the button of a module's menu in the combined window).
#include <QString>

#include "platform/gui/Image.h"

namespace VKMHostImages {
// A null image for any other name.
tv::Image imageNamed(const QString& name);
}  // namespace VKMHostImages
