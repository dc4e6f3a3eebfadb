#pragma once
// The base of a module's menu-bar view. Its modelData is set by the binding,
// possibly on the refresh queue; the view only stores it there and draws from it
// on the main thread in updateView.
#include "common/modules/VKMModelDataSlot.h"

#include <QVariantMap>
#include <initializer_list>
#include "platform/gui/View.h"

class VKMColor;
class VKMModuleNameStatusBarView;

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

 protected:
  // The colours every module's menu-bar view takes from its colour object:
  // each gauge's ring in the quaternary label colour, `labelColorProperty` in
  // the label colour (a theme change arrives as a new label colour), and the
  // module's short name (`nameKey`, translated) drawn in the same colours.
  // A view drawn in the icon colour names it as `colorKey`. unbindStatusColors
  // (from the destructor) undoes the bindings.
  void bindStatusColors(VKMColor* colors, std::initializer_list<QObject*> gauges, const char* labelColorProperty,
                        VKMModuleNameStatusBarView* name, const QString& nameKey,
                        const char* colorKey = "statusLabelColor");
  void unbindStatusColors(std::initializer_list<QObject*> gauges, const char* labelColorProperty);

 private:
  VKMModelDataSlot modelData_;
};
