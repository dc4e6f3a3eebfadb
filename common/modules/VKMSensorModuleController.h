#pragma once
// The base of the modules that show the sensor helper's readings (temperature,
// fans). Their settings pane needs the helper: while it is missing or
// outdated the pane is the helper prompt. A refresh queues the model's work
// and then the views' on the main queue, in that order, so no busy flag is
// needed.
#include "common/modules/VKMGenericModuleController.h"

class VKMSensorModuleController : public VKMGenericModuleController {
  Q_OBJECT
 public:
  // The settings pane while the helper is installed and up to date, else the
  // helper prompt; asked again on every call.
  QWidget* preferencesModuleView() const override;
  QObject* moduleMenuPref() override { return utilitiesMenu(); }

  void updateModel() override;
  // The views learn first whether the helper answered with no sensors at all.
  void updateViews() override;
};
