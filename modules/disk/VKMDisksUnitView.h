#pragma once
// One volume of the disk panels, 40 points high: the name, the free space out
// of the total, a capacity bar with the purgeable part and the volume's disk
// activity as a pair of arrows, and an eject button for an ejectable volume.
// The list panel makes, fills and removes rows. Its context menu reveals the
// volume in the file manager.
//
// Ejection goes through UDisks2 (tv::UDisksClient), asynchronously: one
// volume, or every volume of its device (asking first when the device has
// several and one-click ejection is off). The model is told before (Linux
// announces no coming unmount); a failure is shown to the user, naming the
// volume, and lets the model's scans resume.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMProgressbarDisk.h"
#include "common/kit/VKMTextFieldUnit.h"
#include "modules/disk/VKMMenubarIndicatorsViewDisk.h"
#include "platform/gui/Button.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QMenu>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace tv {
class UDisksClient;
}

class VKMDisksUnitView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
 public:
  static constexpr double kHeight = 40;

  explicit VKMDisksUnitView(VKMColor* colorObject = nullptr, QWidget* parent = nullptr);
  ~VKMDisksUnitView() override;

  void updateView();
  // The list is done with the row: it is hidden now and deleted once no
  // handler of its own runs (the eject prompt runs inside the button's click).
  void discard();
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

  // The eject button: the whole device, or after asking "Eject All" /
  // "Eject" / "Cancel" when the device has several volumes.
  Q_INVOKABLE void actionPressButton(QObject* sender = nullptr);
  // This volume's file system only.
  Q_INVOKABLE void unmountVolumeAtPath(const QString& path);
  // Every volume of the device holding `path`, then the device itself.
  Q_INVOKABLE void ejectDiskAllVolumesAt(const QString& path);
  // Take and drop this row's handle on the shared UDisks2 client.
  void addDASession();
  void clearDASession();
  const std::shared_ptr<tv::UDisksClient>& session() const { return session_; }
  bool isSessionReleased() const { return sessionReleased_; }

  QColor iconColor() const { return iconColor_; }
  void setIconColor(const QColor& color);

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
  // Tells the model a volume is going; an answer with an error tells the user.
  void startEjection(const QString& path, bool wholeDevice);

  QPointer<VKMColor> colorObject_;
  QPointer<QObject> delegate_;
  VKMTextFieldUnit* title_ = nullptr;
  VKMTextFieldUnit* capacity_ = nullptr;
  VKMMenubarIndicatorsViewDisk* arrows_ = nullptr;
  VKMProgressbarDisk* bar_ = nullptr;
  tv::Button* eject_ = nullptr;
  QPointer<QMenu> menu_;
  tv::Image ejectImage_;
  QColor iconColor_;
  std::shared_ptr<tv::UDisksClient> session_;
  bool sessionReleased_ = true;
  int handlingPress_ = 0;  // eject presses under way (a prompt may be open)
  bool discarded_ = false;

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
