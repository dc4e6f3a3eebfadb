#pragma once
// A 10-point column showing a module's three-letter name as three stacked
// upper-case letters in the colour object's menu-bar label colour. The letters
// are made when the view wakes; a name or colour object given earlier is
// applied then.
#include "common/kit/VKMColor.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"

#include <QMetaObject>
#include <QPointer>

class VKMModuleNameStatusBarView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QString threeLetterName READ threeLetterName WRITE setThreeLetterName)
 public:
  explicit VKMModuleNameStatusBarView(QWidget* parent = nullptr);
  explicit VKMModuleNameStatusBarView(const QRectF& frame, QWidget* parent = nullptr);
  ~VKMModuleNameStatusBarView() override;

  Q_INVOKABLE void awakeFromNib();

  QString threeLetterName() const { return threeLetterName_; }
  // Shows the first three characters in upper case; a shorter name is stored
  // and the letters keep what they showed.
  void setThreeLetterName(const QString& name);
  VKMColor* colorObject() const { return colorObject_; }
  // Binds the letters' text colour to the object's statusLabelColor once the
  // letters exist.
  void setColorObject(VKMColor* colorObject);

  tv::TextField* letterTop() const { return letterTop_; }
  tv::TextField* letterMiddle() const { return letterMiddle_; }
  tv::TextField* letterBottom() const { return letterBottom_; }

 private:
  void unbind();

  QPointer<tv::TextField> letterTop_;
  QPointer<tv::TextField> letterMiddle_;
  QPointer<tv::TextField> letterBottom_;
  QString threeLetterName_;
  QPointer<VKMColor> colorObject_;
  QMetaObject::Connection binding_;
};
