#pragma once
#include "common/modules/VKMGenericPreferenceNotificationview.h"

// The fans module's alerts pane: fans never alert, so it adds nothing to the
// base. The nib leaves it out, so the preferences window says that the module
// has no notifications instead of showing an empty pane.
class VKMPreferenceNotificationviewFans : public VKMGenericPreferenceNotificationview {
  Q_OBJECT
 public:
  using VKMGenericPreferenceNotificationview::VKMGenericPreferenceNotificationview;
};
