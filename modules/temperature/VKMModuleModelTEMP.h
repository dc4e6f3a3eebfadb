#pragma once
// The temperature module's model. Each refresh takes the temperature part of
// the sensor helper's last reply, adds every sensor's running peak and its
// percentage of 127 degrees, picks the sensor the menu bar shows
// ("selectedSensorTEMP") and publishes the result. The refresh runs on the
// main queue, where the client keeps its replies.
#include "common/modules/VKMGenericModuleModel.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class VKMXPCRequesterObject;

class VKMModuleModelTEMP : public VKMGenericModuleModel {
  Q_OBJECT
  Q_PROPERTY(QString selectedTEMPForMenuBar READ selectedTEMPForMenuBar WRITE setSelectedTEMPForMenuBar)
 public:
  VKMModuleModelTEMP() = default;

  // The base, then the processor sensor keys and the shared client.
  void init() override;
  void updateModel() override;
  bool helperAnsweredWithNone() const override;
  // Queues the refresh on the main queue and returns.
  void updateSensorsList();
  // One refresh of the client's dictionary. No dictionary or an empty one (no
  // reply yet, the helper stopped) publishes an empty modelData, which the
  // panels answer with the helper prompt. A chosen sensor that is away gives
  // a selected entry without "value" (no reading). The additions are made to the dictionary, which goes
  // back to the client, so a refresh without a new reply sees them again.
  void completeModelDataBuildUpWithDico(const QVariant& dico);

  // The key of the hottest sensor at above -1 degrees, among all keys or the
  // processor keys; the first met wins a tie; empty when none qualifies.
  QString getItemWithHighestSensorFromDico(const QVariantMap& dico) const;
  QString getItemWithHighestCPUSensorFromDico(const QVariantMap& dico) const;
  // "value" / 127, or -1 below 0.
  static float percentageFor(float value);

  // The 77 processor sensor keys, shared with the alerts pane.
  static const QStringList& arrayOfCPUSensors();
  // The key whose "value" is strictly the highest above -1 (the first met wins
  // a tie), among `among` when given; "selectedSensorTEMP" is never a sensor.
  // Empty when none qualifies.
  static QString hottestKey(const QVariantMap& dico, const QSet<QString>* among);

  QString selectedTEMPForMenuBar() const { return selectedTEMPForMenuBar_; }
  void setSelectedTEMPForMenuBar(const QString& key) { selectedTEMPForMenuBar_ = key; }

  QHash<QString, float> dicoLastPeakValue;
  VKMXPCRequesterObject* xpcRequesterObject = nullptr;

 private:
  QSet<QString> cpuSensors_;
  QString selectedTEMPForMenuBar_;
};
