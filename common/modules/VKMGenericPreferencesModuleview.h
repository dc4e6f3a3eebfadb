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

  // When the pane's notification is posted: on every move into another
  // parent or out of one; only when it is placed into a parent; or when it
  // is placed and whenever it is shown again.
  enum class SuperviewPost { EveryMove, WhenPlaced, WhenPlacedOrShown };
  // An in-process notification (no object) that asks the view controller to
  // refresh what the pane lists; none when empty.
  void setSuperviewChangeNotification(const QString& name, SuperviewPost when = SuperviewPost::EveryMove) {
    superviewChangeNotification_ = name;
    superviewPost_ = when;
  }
  // Called when the pane was put into another parent or taken out.
  virtual void viewDidMoveToSuperview();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void postSuperviewChange() const;

  VKMModelDataSlot modelData_;
  QString superviewChangeNotification_;
  SuperviewPost superviewPost_ = SuperviewPost::EveryMove;
};
