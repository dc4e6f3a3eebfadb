#pragma once
// Standard template images of the platform, drawn in black on transparency at
// 32 by 32 so they tint like the platform's templates.
#include <QImage>

namespace tv::images {

// The "action" image: a gear.
QImage actionTemplate();

}  // namespace tv::images
