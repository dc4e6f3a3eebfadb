#pragma once
// The fans module's view controller: the shared sensor settings (see
// VKMSensorViewController) with the fans' keys; its pop-up offers the fan
// turning fastest, then the fans in key order.
#include "common/modules/VKMSensorViewController.h"

#include <QString>

class VKMViewsControllerFans : public VKMSensorViewController {
  Q_OBJECT
  Q_PROPERTY(QString selectedFansForMenuBar READ selectedFansForMenuBar WRITE setSelectedFansForMenuBar NOTIFY
                 selectedFansForMenuBarChanged)
 public:
  VKMViewsControllerFans();

  QString selectedFansForMenuBar() const { return selectedForMenuBar(); }
  void setSelectedFansForMenuBar(const QString& key) { setSelectedForMenuBar(key); }

 Q_SIGNALS:
  void selectedFansForMenuBarChanged(const QString& key);

 protected:
  void selectedForMenuBarDidChange(const QString& key) override { Q_EMIT selectedFansForMenuBarChanged(key); }
  std::vector<std::pair<QString, QString>> popUpItems() const override;
};
