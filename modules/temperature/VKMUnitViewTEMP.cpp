/*
 * Defines the row style that the constructor passes to the base row, and registers the class.
 */
#include "modules/temperature/VKMUnitViewTEMP.h"

#include "platform/bundle/ClassRegistry.h"

const VKMSensorUnitView::Style VKMUnitViewTEMP::kStyle{48, 0, 50, "fontforRightLabels", false, true};

TV_REGISTER_CLASS(VKMUnitViewTEMP)
