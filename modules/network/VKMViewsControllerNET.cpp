#include "modules/network/VKMViewsControllerNET.h"

#include "platform/bundle/ClassRegistry.h"

TV_REGISTER_CLASS(VKMViewsControllerNET)

void VKMViewsControllerNET::setSelectedInterface(const QString& name) {
  if (name == selectedInterface_ && name.isNull() == selectedInterface_.isNull()) return;
  selectedInterface_ = name;
  Q_EMIT selectedInterfaceChanged(selectedInterface_);
}
