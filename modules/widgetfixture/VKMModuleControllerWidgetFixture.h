#pragma once
// A stand-in module for the widget tests and tools, built under the real
// module names and identifiers (vkmMEM, vkmBT, ...) into the test-bundle
// folder. Its modelData is a property-list file: `modelDataFile`, by default
// $TVTEST_WIDGET_DATA/<bundle name>.plist. A dictionary of the form
// {"YRDateComponents": {"year", "month", "day", "hour", "minute"}} becomes a
// YRDateComponents value, as the CPU module's "upTime" is. It counts its model
// refreshes and can be held busy, which makes it skip refreshes as a real
// module does while its previous one runs.
#include "common/modules/VKMGenericModuleController.h"
#include "common/modules/VKMGenericModuleModel.h"
#include "common/modules/VKMGenericViewController.h"

#include <QMutex>
#include <atomic>

class VKMModuleControllerWidgetFixture : public VKMGenericModuleController {
  Q_OBJECT
  Q_PROPERTY(int refreshes READ refreshes)
  Q_PROPERTY(bool heldBusy READ heldBusy WRITE setHeldBusy)
  Q_PROPERTY(QString modelDataFile READ modelDataFile WRITE setModelDataFile)
 public:
  VKMModuleControllerWidgetFixture() = default;

  const QMetaObject* viewControllerClass() const override;
  const QMetaObject* modelObjClass() const override;
  QString moduleName() const override { return QStringLiteral("Fixture"); }
  void updateModel() override;
  void updateViews() override;

  int refreshes() const;
  bool heldBusy() const { return heldBusy_; }
  void setHeldBusy(bool busy);
  QString modelDataFile() const;
  void setModelDataFile(const QString& path);

 private:
  std::atomic<bool> heldBusy_{false};
};

class VKMModuleModelWidgetFixture : public VKMGenericModuleModel {
  Q_OBJECT
 public:
  VKMModuleModelWidgetFixture() = default;
  void updateModel() override;

  // Turns {"YRDateComponents": {...}} entries, at any depth, into values.
  static QVariant convert(const QVariant& value);

  std::atomic<int> refreshes{0};
  mutable QMutex mutex;
  QString file;  // under mutex
  bool fileSet = false;
};

class VKMViewControllerWidgetFixture : public VKMGenericViewController {
  Q_OBJECT
 public:
  VKMViewControllerWidgetFixture() = default;
};
