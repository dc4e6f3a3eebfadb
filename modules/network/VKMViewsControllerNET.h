#pragma once
// The network module's view controller. It holds the interface chosen in a
// panel (`selectedInterface`), which the module controller binds to the model.
#include "common/modules/VKMGenericViewController.h"

#include <QString>

class VKMViewsControllerNET : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedInterface READ selectedInterface WRITE setSelectedInterface NOTIFY
                 selectedInterfaceChanged)
 public:
  VKMViewsControllerNET() = default;

  QString selectedInterface() const { return selectedInterface_; }
  // The panels call it as their delegate.
  Q_INVOKABLE void setSelectedInterface(const QString& name);

 Q_SIGNALS:
  void selectedInterfaceChanged(const QString& name);

 private:
  QString selectedInterface_;
};
