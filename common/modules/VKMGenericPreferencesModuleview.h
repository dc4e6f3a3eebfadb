#pragma once
// The base of a module's settings pane.
#include "common/modules/VKMModelDataSlot.h"

#include <QVariantMap>
#include "platform/gui/View.h"

class VKMGenericPreferencesModuleview : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  explicit VKMGenericPreferencesModuleview(QWidget* parent = nullptr) : tv::View(parent) {}

  Q_INVOKABLE virtual void awakeFromNib() {}

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

  // An in-process notification (no object) posted whenever the pane is put
  // into another parent or taken out; none when empty.
  void setSuperviewChangeNotification(const QString& name) { superviewChangeNotification_ = name; }

 protected:
  bool event(QEvent* event) override;

 private:
  VKMModelDataSlot modelData_;
  QString superviewChangeNotification_;
};
