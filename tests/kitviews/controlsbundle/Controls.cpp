// A module's empty subclasses of the localising controls, so that their texts
// come from this bundle's table.
#include "common/kit/VKMButton.h"
#include "common/kit/VKMMatrix.h"
#include "common/kit/VKMPopUpButton.h"
#include "common/kit/VKMTextField.h"
#include "common/kit/VKMTextFieldCopy.h"
#include "platform/bundle/ClassRegistry.h"

// Each class adds only its own Qt meta-object and an invokable default constructor to its base,
// and is then handed to the class registry at the end.
class VKMTextFieldKVT : public VKMTextField {
  Q_OBJECT
 public:
  // Q_INVOKABLE lets QMetaObject::newInstance() call this constructor; without it that call
  // returns null.
  Q_INVOKABLE VKMTextFieldKVT() = default;
};
class VKMButtonKVT : public VKMButton {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMButtonKVT() = default;
};
class VKMPopUpButtonKVT : public VKMPopUpButton {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMPopUpButtonKVT() = default;
};
class VKMMatrixKVT : public VKMMatrix {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMMatrixKVT() = default;
};
class VKMTextFieldCopyKVT : public VKMTextFieldCopy {
  Q_OBJECT
 public:
  Q_INVOKABLE VKMTextFieldCopyKVT() = default;
};

// A class added above needs its own line here. The moc include stays below the classes because the
// generated code needs their full definitions.
TV_REGISTER_CLASS(VKMTextFieldKVT)
TV_REGISTER_CLASS(VKMButtonKVT)
TV_REGISTER_CLASS(VKMPopUpButtonKVT)
TV_REGISTER_CLASS(VKMMatrixKVT)
TV_REGISTER_CLASS(VKMTextFieldCopyKVT)

#include "Controls.moc"
