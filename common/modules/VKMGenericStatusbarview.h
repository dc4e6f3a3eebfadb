#pragma once
// The base of a module's menu-bar view. Its modelData is set by the binding,
// possibly on the refresh queue; the view only stores it there and draws from it
// on the main thread in updateView.
#include "common/modules/VKMModelDataSlot.h"

#include <QVariantMap>
#include "platform/gui/View.h"

class VKMGenericStatusbarview : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  explicit VKMGenericStatusbarview(QWidget* parent = nullptr);

  QString VKMLoc(const QString& key) const;
  Q_INVOKABLE virtual void updateView() {}
  Q_INVOKABLE virtual void awakeFromNib() {}

  QVariantMap modelData() const { return modelData_.get(); }
  virtual void setModelData(const QVariantMap& modelData) { modelData_.set(modelData); }

 private:
  VKMModelDataSlot modelData_;
};
