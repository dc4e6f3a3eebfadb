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

 private:
  VKMModelDataSlot modelData_;
};
