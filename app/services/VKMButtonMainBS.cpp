#include "app/services/VKMButtonMainBS.h"

#include "app/core/HostBundle.h"

void VKMButtonMainBS::awakeFromNib() {
  // The application's own table: this class lives in the application.
  setTitle(host::localized(QStringLiteral("Same as system appearance")));
}
