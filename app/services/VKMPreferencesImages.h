#pragma once
// Pictures of the preferences window, drawn in code (SVG): the toolbar's
// "picto_prefs_*_bs" pictograms, "picto_dummy" (a sensor module while the
// sensor helper is missing) and "AppIcon" (the application's icon). The
// pictograms are black shapes that the window tints.
#include <QString>

#include "platform/gui/Image.h"

namespace VKMPreferencesImages {
// A null image for any other name.
tv::Image imageNamed(const QString& name);
}  // namespace VKMPreferencesImages
