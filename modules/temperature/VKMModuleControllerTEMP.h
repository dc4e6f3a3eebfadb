#pragma once
// The temperature module's principal class. The model follows the view
// controller's sensor choice through a binding. A refresh queues the model's
// work and then the views' on the main queue, in that order, so no busy flag
// is needed.
#include "common/modules/VKMGenericModuleController.h"

class VKMModuleModelTEMP;
class VKMViewsControllerTEMP;

class VKMModuleControllerTEMP : public VKMGenericModuleController {
  Q_OBJECT
 public:
  VKMModuleControllerTEMP();

  QString moduleName() const override { return QStringLiteral("TEMP"); }

  // The settings pane while the helper is installed and up to date, else the
  // helper prompt; asked again on every call.
  QWidget* preferencesModuleView() const override;
  QObject* moduleMenuPref() override { return utilitiesMenu(); }
  // "Sort by Name" (tag 0) and "Sort by Temperature" (tag 1).
  QObject* moduleMenuOption() override;
  Q_INVOKABLE void changeOption(QObject* sender);

  void updateModel() override;
  void updateViews() override;

  VKMModuleModelTEMP* model() const;
  VKMViewsControllerTEMP* viewsController() const;
};
