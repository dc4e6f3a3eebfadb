#pragma once
// The Bluetooth panels: the combined window's and the module's own window's.
// Each hosts one device list; the first refresh always reaches it, later ones
// only while the panel's window is visible.
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/bluetooth/VKMBTCombinedView.h"

#include <QPointer>

class VKMStatusbarCompactviewBT : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewBT(QWidget* parent = nullptr);
  void buildContent(VKMColor* colors);
  void awakeFromNib() override;
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  QPointer<VKMBTCombinedView> btCombinedView;
  bool hasbeenAlreadyUpdatedOnce = false;

 private:
  void fitHeight();
};

class VKMStatusbarExpandedviewBT : public VKMStatusbarCompactviewBT {
  Q_OBJECT
 public:
  using VKMStatusbarCompactviewBT::VKMStatusbarCompactviewBT;
};
