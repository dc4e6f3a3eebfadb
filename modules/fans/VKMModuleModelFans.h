#pragma once
// The fans module's model. Each refresh takes the fan part of the sensor
// helper's last reply, adds every fan's running peak and its speed as a
// fraction of its maximum, picks the fan the menu bar shows ("selectedFan")
// and publishes the result. The refresh runs on the main queue, where the
// client keeps its replies.
#include "common/modules/VKMGenericModuleModel.h"

#include <QHash>
#include <QString>
#include <QVariant>

class VKMXPCRequesterObject;

class VKMModuleModelFans : public VKMGenericModuleModel {
  Q_OBJECT
  Q_PROPERTY(QString selectedFansForMenuBar READ selectedFansForMenuBar WRITE setSelectedFansForMenuBar)
 public:
  VKMModuleModelFans() = default;

  void init() override;
  void updateModel() override;
  bool helperAnsweredWithNone() const override;
  // Queues the refresh on the main queue and returns.
  void updateSensorsList();
  // One refresh of the client's dictionary. No dictionary or an empty one (the
  // helper stopped) publishes an empty modelData: readings that no longer
  // change are not shown as current. A chosen fan that is away gives an empty
  // "selectedFan" while the other fans are still published.
  void completeModelDataBuildUpWithDico(const QVariant& dico);

  // The key of the fan at the highest fraction of its maximum, or at the
  // highest speed when a fan has no maximum (first met wins a tie); empty
  // only for an empty dictionary.
  static QString getItemWithHighestRMPInPercFromDico(const QVariantMap& dico);
  // |value| / maxvalue, 0 without a maximum, -1 for a negative speed.
  static float percentageFor(const QVariantMap& entry);

  QString selectedFansForMenuBar() const { return selectedFansForMenuBar_; }
  void setSelectedFansForMenuBar(const QString& key) { selectedFansForMenuBar_ = key; }

  QHash<QString, float> dicoLastPeakValue;
  VKMXPCRequesterObject* xpcRequesterObject = nullptr;

 private:
  QString selectedFansForMenuBar_;
};
