/*
 * Holds the one style the fan rows pass to their base class, and registers the row class.
 */
#include "modules/fans/VKMUnitView.h"

#include "platform/bundle/ClassRegistry.h"

const VKMSensorUnitView::Style VKMUnitView::kStyle{52, 120, 118, "fontforLeftLabels", true, false};

TV_REGISTER_CLASS(VKMUnitView)
