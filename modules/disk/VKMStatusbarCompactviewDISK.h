#pragma once
// The disk panels: the combined window's and the module's own window's. Each
// hosts one volume list; the first refresh always reaches it, later ones only
// while the panel's window is visible.
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/disk/VKMDisksCombinedView.h"

#include <QPointer>

class VKMStatusbarCompactviewDISK : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  explicit VKMStatusbarCompactviewDISK(QWidget* parent = nullptr);
  void buildContent(VKMColor* colors, VKMGraphArrays* history);
  void awakeFromNib() override;
  void updateView() override;
  QSize sizeHint() const override { return size(); }

  QPointer<VKMDisksCombinedView> diskCombinedView;
  bool hasbeenAlreadyUpdatedOnce = false;

 private:
  void fitHeight();
};

class VKMStatusbarExpandedviewDISK : public VKMStatusbarCompactviewDISK {
  Q_OBJECT
 public:
  using VKMStatusbarCompactviewDISK::VKMStatusbarCompactviewDISK;
};
