#pragma once
// One volume of the disk panels, 40 points high: the name, the free space out
// of the total, a capacity bar with the purgeable part and the volume's disk
// activity as a pair of arrows. The list panel makes, fills and removes rows.
// Its context menu reveals the volume in the file manager. Ejection is not
// offered yet: the eject button stays hidden.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMProgressbarDisk.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "modules/disk/VKMMenubarIndicatorsViewDisk.h"
#include "platform/gui/Button.h"
#include "platform/gui/View.h"

#include <QMenu>
#include <QPointer>
#include <QVariantMap>

class VKMDisksUnitView : public tv::View {
  Q_OBJECT
 public:
  static constexpr double kHeight = 40;

  explicit VKMDisksUnitView(VKMColor* colorObject = nullptr, QWidget* parent = nullptr);

  void updateView();
  // The row's entry of the activity dictionary: an arrow lights when its
  // counter differs from the entry seen before.
  void setNewdiskBytesValues(const QVariantMap& entry);

  void setDeviceName(const QString& name) { deviceName_ = name; }
  void setFreespace(float v) { freespace_ = v; }
  void setTotalstorage(float v) { totalstorage_ = v; }
  void setPurgeablespace(float v) { purgeablespace_ = v; }
  void setIsEjectable(bool ejectable);
  void setVolumePath(const QString& path) { volumePath_ = path; }
  void setDevicePath(const QString& path);
  void setIsEjectAllInOneClick(bool on) { isEjectAllInOneClick_ = on; }
  void setActivityDataType(qint64 type) { activityDataType_ = type; }
  void setIndicatorShape(int shape);
  void setUpArrowColor(const QColor& c);
  void setDownArrowColor(const QColor& c);
  void setUpDownIconColor(const QColor& c);
  void setIsUsingColoredUPArrow(int mode);
  void setIsUsingColoredDOWNArrow(int mode);
  void setUploadColorPower(float power);
  void setDownloadColorPower(float power);
  void setDelegate(QObject* delegate) { delegate_ = delegate; }
  // "Reveal in Finder": the mount point in the file manager (its contents
  // with a folder grant and a readable mount point, else selected).
  Q_INVOKABLE void actionOpenInFinder(QObject* sender = nullptr);
  // The context menu's one item (shown on a right or control click).
  QMenu* contextMenu();

  QString deviceName() const { return deviceName_; }
  QString volumePath() const { return volumePath_; }
  QString devicePath() const { return devicePath_; }
  QString deviceExtendedPath() const { return deviceExtendedPath_; }
  bool isEjectable() const { return isEjectable_; }
  bool isEjectAllInOneClick() const { return isEjectAllInOneClick_; }
  qint64 activityDataType() const { return activityDataType_; }
  VKMMenubarIndicatorsViewDisk* arrows() const { return arrows_; }
  VKMProgressbarDisk* bar() const { return bar_; }
  VKMTextFieldUnit* titleField() const { return title_; }
  VKMTextFieldUnit* capacityField() const { return capacity_; }
  tv::Button* ejectButton() const { return eject_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void layoutRow();

  QPointer<VKMColor> colorObject_;
  QPointer<QObject> delegate_;
  VKMTextFieldUnit* title_ = nullptr;
  VKMTextFieldUnit* capacity_ = nullptr;
  VKMMenubarIndicatorsViewDisk* arrows_ = nullptr;
  VKMProgressbarDisk* bar_ = nullptr;
  tv::Button* eject_ = nullptr;
  QPointer<QMenu> menu_;

  QString deviceName_;
  QString volumePath_;
  QString devicePath_;
  QString deviceExtendedPath_;
  float freespace_ = 0;
  float totalstorage_ = 0;
  float purgeablespace_ = 0;
  bool isEjectable_ = false;
  bool isEjectAllInOneClick_ = false;
  qint64 activityDataType_ = 0;
  int indicatorShape_ = 0;
  QVariantMap newdiskBytesValues_;
  bool hasBytesValues_ = false;
};
