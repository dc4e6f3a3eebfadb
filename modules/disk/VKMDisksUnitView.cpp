/*
 * Shows one volume from values its owner stores through setters, and turns an eject press into an
 * asynchronous UDisks2 request. updateView computes the bar, the texts and the tooltip from the
 * stored values. A press copies the path, asks if needed and queues the ejection on the main queue
 * behind a QPointer, so the row may vanish in between. startEjection announces the unmount first,
 * then gives the client a callback that holds strings and not the row. A count of running presses
 * delays the deletion of a discarded row until its handler has returned.
 */
#include "modules/disk/VKMDisksUnitView.h"

#include "common/kit/YRFormat.h"
#include "common/modules/VKMLocalization.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"

#include "common/kit/VKMImageTools.h"
#include "common/modules/YRIsTodayExtenstion.h"
#include "modules/disk/VKMDISKKeys.h"
#include "modules/disk/VKMDiskPermissions.h"
#include "platform/bundle/Bundle.h"
#include "platform/bundle/Workspace.h"
#include "platform/core/Dispatch.h"
#include "platform/core/MountMonitor.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Perform.h"
#include "platform/desktop/Alert.h"
#include "platform/desktop/UDisksClient.h"

#include <QContextMenuEvent>
#include <QScopeGuard>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPixmap>
#include <cmath>

TV_REGISTER_CLASS(VKMDisksUnitView)

namespace {
constexpr double kTitleWidth = 120;
constexpr double kTextHeight = 16;
}  // namespace

VKMDisksUnitView::VKMDisksUnitView(VKMColor* colorObject, QWidget* parent)
    : tv::View(parent), colorObject_(colorObject) {
  setFrameSize(QSizeF(270, kHeight));
  title_ = new VKMTextFieldUnit(QRectF(), this);
  title_->makeLabel();
  title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  title_->setLineBreakMode(tv::TextField::LineBreakMode::TruncatingTail);
  capacity_ = new VKMTextFieldUnit(QRectF(), this);
  capacity_->makeLabel();
  capacity_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  capacity_->setLineBreakMode(tv::TextField::LineBreakMode::TruncatingMiddle);
  arrows_ = new VKMMenubarIndicatorsViewDisk(QRectF(0, 0, 8, 15), this);
  bar_ = new VKMProgressbarDisk(QRectF(), this);
  bar_->setColorObject(colorObject);
  bar_->setIsProgressHasAlertAndWarningColor(true);
  bar_->setAlertValue(0.9f);
  bar_->setWarningValue(0.8f);
  eject_ = new tv::Button(this);
  eject_->setFlat(true);
  eject_->setFocusPolicy(Qt::NoFocus);
  eject_->setIconSize(QSize(12, 12));
  eject_->hide();
  QObject::connect(eject_, &QAbstractButton::clicked, this, [this] { actionPressButton(eject_); });
  // Loaded before the colour is bound or set below, because setIconColor returns without making an
  // icon while the image is null.
  if (const tv::Bundle* bundle = tv::Bundle::bundleForClass(metaObject()))
    ejectImage_ = VKMImageTools::imageNamed(QStringLiteral("picto_eject.pdf"), bundle->resourcePath());
  if (colorObject) {
    tv::bind(title_, "textColor", colorObject, "windowSecondaryLabelColor");
    tv::bind(capacity_, "textColor", colorObject, "windowLabelColor");
    tv::bind(bar_, "innerColor", colorObject, "windowProgressbarColor");
    tv::bind(this, "iconColor", colorObject, "windowSecondaryLabelColor");
    title_->setFont(colorObject->fontforLeftLabels());
    capacity_->setFont(colorObject->fontforRightLabels());
  } else {
    // Nothing is bound without a colour object, so the button would stay without an icon;
    // half-transparent black is used instead.
    setIconColor(QColor(0, 0, 0, 128));
  }
  // The text fields, the bar and the button have no useful frames until this runs.
  layoutRow();
}

VKMDisksUnitView::~VKMDisksUnitView() {
  // Null when no colour object was given or when it was destroyed before the row.
  if (colorObject_) {
    tv::unbind(title_, "textColor");
    tv::unbind(capacity_, "textColor");
    tv::unbind(bar_, "innerColor");
    tv::unbind(this, "iconColor");
  }
  clearDASession();
}

void VKMDisksUnitView::setIconColor(const QColor& color) {
  iconColor_ = color;
  if (ejectImage_.isNull() || !color.isValid()) return;
  QPixmap pixmap = QPixmap::fromImage(
      VKMImageTools::tintedImageWithColor(ejectImage_, color, float(color.alphaF())).bitmap(2.0));
  // With a ratio of 2 the pixmap counts as half its pixel size in layout, so the icon keeps its
  // size and has detail for dense screens.
  pixmap.setDevicePixelRatio(2.0);
  eject_->setIcon(QIcon(pixmap));
}

void VKMDisksUnitView::resizeEvent(QResizeEvent* event) {
  tv::View::resizeEvent(event);
  layoutRow();
}

void VKMDisksUnitView::layoutRow() {
  // Frames are y-up: "top + t" of an item h high is y = 40 - t - h.
  const double w = width();
  const bool arrowsShown = indicatorShape_ != 3;
  // Hidden arrows get a trailing edge beyond the row, which lets the capacity text, 12 to the left
  // of it, move outwards. At a width of 270 the text ends at 252 with arrows and at 262 without.
  const double arrowsTrailing = arrowsShown ? w - 6 : w + 4;
  tv::View::setFrameOf(arrows_, QRectF(arrowsTrailing - 8, kHeight - 12 - 15, 8, 15));
  const double capacityTrailing = arrowsTrailing - 8 - 4;
  tv::View::setFrameOf(title_, QRectF(8, kHeight - 6 - kTextHeight, kTitleWidth, kTextHeight));
  tv::View::setFrameOf(capacity_, QRectF(capacityTrailing - kTitleWidth, kHeight - 6 - kTextHeight, kTitleWidth,
                                         kTextHeight));
  // The bar starts after the eject button when there is one.
  const bool ejectShown = isEjectable_;
  // -12 puts the hidden button just outside the left edge, so one formula serves both cases: the
  // bar starts at 24 with the button and at 6 without.
  const double ejectLeading = ejectShown ? 6 : -12;
  tv::View::setFrameOf(eject_, QRectF(ejectLeading, kHeight - 24 - 12, 12, 12));
  const double barLeading = ejectLeading + 12 + 6;
  tv::View::setFrameOf(bar_, QRectF(barLeading, kHeight - 24 - 10, capacityTrailing - barLeading, 10));
}

void VKMDisksUnitView::setIsEjectable(bool ejectable) {
  // isHidden tells the button's own state. isVisible would also be false while a parent is hidden,
  // and each refresh of a closed panel would then count as a change.
  const bool changed = ejectable != isEjectable_ || eject_->isHidden() == ejectable;
  isEjectable_ = ejectable;
  eject_->setVisible(ejectable);
  // The list calls this for each record at each refresh, so a handle still held is kept.
  if (ejectable && (!session_ || sessionReleased_)) addDASession();
  if (changed) layoutRow();
}

void VKMDisksUnitView::addDASession() {
  session_ = tv::UDisksClient::acquire();
  sessionReleased_ = false;
}

void VKMDisksUnitView::clearDASession() {
  // Runs after a whole-device ejection and again from the destructor; the flag turns a repeated
  // call into nothing.
  if (sessionReleased_) return;
  sessionReleased_ = true;
  session_.reset();
}

void VKMDisksUnitView::discard() {
  discarded_ = true;
  hide();
  // During a press the deletion is left to the scope guard in actionPressButton, because the
  // handler still uses the row when the prompt closes.
  if (handlingPress_ == 0) deleteLater();
}

void VKMDisksUnitView::actionPressButton(QObject*) {
  // The prompt's event loop may run a refresh that discards this row: it
  // goes once the press is over.
  ++handlingPress_;
  const auto done = qScopeGuard([this] {
    // Runs on each way out of the function. As presses are counted, only the last one to finish
    // deletes a discarded row.
    if (--handlingPress_ == 0 && discarded_) deleteLater();
  });
  // Without a delegate the count is 0 and the press ejects without asking.
  const qint64 partitions =
      delegate_ ? tv::perform(delegate_, "numberOfPartitionForVolume:", {devicePath_}).toLongLong() : 0;
  // Copied before the prompt opens: a refresh during it may store another path, but the answer is
  // about the volume that was named.
  const QString path = volumePath_;
  QPointer<VKMDisksUnitView> self(this);
  if (partitions >= 2 && !isEjectAllInOneClick_ && !YRIsTodayExtenstion::isTodayExtention()) {
    tv::Alert alert;
    alert.messageText = YRFormat::fillFormat(
        vkm::localizedString(this, QStringLiteral("\"%@\" is a partition on a disk that as %lu partitions. Do you "
                                                  "want to eject \"%@\" only, or all the partitions?")),
        {deviceName_, partitions, deviceName_});
    // The answer below is an index into this list: 0 ejects all, 1 this volume only, 2 nothing.
    // The order, cancelButton and the tests on answer have to change together.
    alert.buttons = {vkm::localizedString(this, QStringLiteral("Eject All")),
                     vkm::localizedString(this, QStringLiteral("Eject")),
                     vkm::localizedString(this, QStringLiteral("Cancel"))};
    // Dismissing the prompt ejects nothing.
    alert.cancelButton = 2;
    const int answer = tv::AlertPresenter::runModal(alert);
    if (answer == 0)
      tv::dispatch::mainAsync([self, path] { if (self) self->ejectDiskAllVolumesAt(path); });
    else if (answer == 1)
      tv::dispatch::mainAsync([self, path] { if (self) self->unmountVolumeAtPath(path); });
    return;
  }
  // Queued like the answers above, so the ejection starts outside the button's click; if the row
  // has been deleted by then, nothing happens.
  tv::dispatch::mainAsync([self, path] { if (self) self->ejectDiskAllVolumesAt(path); });
}

// The row keeps its client handle here, unlike after ejecting the whole device.
void VKMDisksUnitView::unmountVolumeAtPath(const QString& path) { startEjection(path, false); }

void VKMDisksUnitView::ejectDiskAllVolumesAt(const QString& path) {
  // Comes before clearDASession so that the request can use the handle the row already holds.
  startEjection(path, true);
  // The operation holds the client while it runs; the row takes a new handle
  // at the next refresh that finds the volume still ejectable.
  clearDASession();
}

void VKMDisksUnitView::startEjection(const QString& path, bool wholeDevice) {
  if (path.isEmpty()) return;
  // The local pointer holds the client for the length of this call, whether it is the row's handle
  // or one acquired just now.
  std::shared_ptr<tv::UDisksClient> client = session_ && !sessionReleased_ ? session_ : tv::UDisksClient::acquire();
  // Linux announces no coming unmount: the model hears it from the row.
  tv::NotificationCenter::workspaceCenter().post(tv::kWorkspaceWillUnmount, QVariant(),
                                                 {{tv::kWorkspaceDevicePathKey, path}});
  // The path stands in for a missing name, so that the failure message still tells which volume it
  // is about.
  const QString name = deviceName_.isEmpty() ? path : deviceName_;
  // The answer may come after the row is gone, so the callback captures copies and must not use
  // this.
  auto done = [path, name](const QString& error) {
    if (error.isEmpty()) return;  // the mount monitor reports the unmount
    // Carries the same path under the same key as the announcement above, so a listener can match
    // the failure to it.
    tv::NotificationCenter::defaultCenter().post(disk::kEjectDidFail, QVariant(),
                                                 {{tv::kWorkspaceDevicePathKey, path}});
    // Shown from the main queue, not from inside the bus's answer.
    tv::dispatch::mainAsync([name, error] {
      tv::Alert alert;
      // The text is looked up through the class's meta-object because there may be no row left to
      // pass.
      alert.messageText = YRFormat::fillFormat(
          vkm::localizedString(&VKMDisksUnitView::staticMetaObject,
                               QStringLiteral("The volume \"%@\" could not be ejected.")),
          {name});
      alert.informativeText = error;
      tv::AlertPresenter::runModal(alert);
    });
  };
  if (wholeDevice) client->ejectDevice(path, done);
  else client->unmount(path, done);
}

void VKMDisksUnitView::setDevicePath(const QString& path) {
  devicePath_ = path;
  // This is the key under which the list finds the row's entry in an activity sample.
  deviceExtendedPath_ = path + QStringLiteral("/IOBlockStorageDriver");
}

void VKMDisksUnitView::setIndicatorShape(int shape) {
  // Stored before layoutRow runs, which reads it to decide whether the capacity text takes the
  // arrows' place.
  indicatorShape_ = shape;
  arrows_->setIndicatorShape(shape);
  arrows_->setHidden(shape == 3);
  layoutRow();
}

// The row keeps no copy of what these setters pass on; the list remembers the colours and modes
// for rows made later.
void VKMDisksUnitView::setUpArrowColor(const QColor& c) { arrows_->setUpArrowColor(c); }
void VKMDisksUnitView::setDownArrowColor(const QColor& c) { arrows_->setDownArrowColor(c); }
void VKMDisksUnitView::setUpDownIconColor(const QColor& c) { arrows_->setUpDownIconColor(c); }
void VKMDisksUnitView::setIsUsingColoredUPArrow(int mode) { arrows_->setIsUsingColoredUPArrow(mode); }
void VKMDisksUnitView::setIsUsingColoredDOWNArrow(int mode) { arrows_->setIsUsingColoredDOWNArrow(mode); }
void VKMDisksUnitView::setUploadColorPower(float power) { arrows_->setUploadColorPower(power); }
void VKMDisksUnitView::setDownloadColorPower(float power) { arrows_->setDownloadColorPower(power); }

void VKMDisksUnitView::updateView() {
  // A volume without a size shows an empty bar rather than no number.
  const float used = totalstorage_ > 0 ? (totalstorage_ - freespace_) * 100.0f / totalstorage_ : 0.0f;
  // Both values are percentages of the total: with 500 in total, 200 free and 50 purgeable, used
  // is 60 and purgeable is 10. The purgeable part lies within the used part, since used is
  // everything that is not free.
  const float purgeable = totalstorage_ > 0 ? purgeablespace_ / totalstorage_ * 100.0f : 0.0f;
  bar_->progressPart1(used, purgeable);
  // Purgeable space is not counted in the free space, so the two are added: 250 in the same
  // example.
  const QString available = YRFormat::doubleCapacityDiskToString(double(freespace_ + purgeablespace_));
  const QString free = YRFormat::doubleCapacityDiskToString(double(freespace_));
  const QString purge = YRFormat::doubleCapacityDiskToString(double(purgeablespace_));
  const QString total = YRFormat::doubleCapacityDiskToString(double(totalstorage_));
  // A null name leaves the title as it was; an empty one that is not null clears it.
  if (!deviceName_.isNull()) title_->setStringValue(deviceName_);
  // Names are shown as plain text; the table's formats are filled, never run.
  eject_->setAccessibleName(YRFormat::fillFormat(vkm::localizedString(this, QStringLiteral("AccessEject")), {deviceName_}));
  capacity_->setStringValue(YRFormat::fillFormat(vkm::localizedString(this, QStringLiteral("%@ of %@")), {free, total}));
  const QString tip =
      purgeablespace_ > 0
          ? YRFormat::fillFormat(vkm::localizedString(this, QStringLiteral("Available: %@\nFree: %@\nPurgeable: %@")),
                                 {available, free, purge})
          : YRFormat::fillFormat(vkm::localizedString(this, QStringLiteral("Available: %@\nFree: %@\nPurgeable: -")),
                                 {available, free});
  // An equal text is skipped, which saves a ToolTipChange event at each refresh.
  if (tip != toolTip()) setToolTip(tip);
}

void VKMDisksUnitView::setNewdiskBytesValues(const QVariantMap& entry) {
  const QString readKey = activityDataType_ == 1 ? QStringLiteral("diskReadOperation") : QStringLiteral("diskReadBytes");
  const QString writeKey =
      activityDataType_ == 1 ? QStringLiteral("diskWriteOperation") : QStringLiteral("diskWriteBytes");
  // A missing value is a value too: two missing ones are equal.
  const QVariant read = entry.value(readKey), oldRead = newdiskBytesValues_.value(readKey);
  const QVariant write = entry.value(writeKey), oldWrite = newdiskBytesValues_.value(writeKey);
  const auto differs = [](const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid()) return true;
    return a.isValid() && a.toULongLong() != b.toULongLong();
  };
  // The up arrow stands for reads and the down arrow for writes, the same pairing the list uses
  // for their colours. A read counter going from 100 to 140 gives 1, and staying at 100 gives 0. A
  // new row compares with an empty map, so its first counters light the arrows.
  arrows_->setUploadColorPower(differs(read, oldRead) ? 1.0f : 0.0f);
  arrows_->setDownloadColorPower(differs(write, oldWrite) ? 1.0f : 0.0f);
  // The whole entry is kept, not just the counter in use, so after a change of activityDataType_
  // the other counter can be compared with its own earlier value.
  newdiskBytesValues_ = entry;
}

QMenu* VKMDisksUnitView::contextMenu() {
  if (!menu_) {
    // Made on first use and then reused; as a child of the row it is deleted with it.
    menu_ = new QMenu(this);
    QAction* reveal = menu_->addAction(vkm::localizedString(this, QStringLiteral("Reveal in Finder")));
    QObject::connect(reveal, &QAction::triggered, this, [this] { actionOpenInFinder(); });
  }
  return menu_;
}

void VKMDisksUnitView::contextMenuEvent(QContextMenuEvent* event) {
  // popup returns at once, unlike exec, so no nested event loop runs inside this handler.
  contextMenu()->popup(event->globalPos());
  event->accept();
}

void VKMDisksUnitView::mousePressEvent(QMouseEvent* event) {
  // A control click is a right click.
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
    contextMenu()->popup(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  tv::View::mousePressEvent(event);
}

void VKMDisksUnitView::actionOpenInFinder(QObject*) {
  const QString path = volumePath_;
  QPointer<VKMDisksUnitView> self(this);
  // The background step only passes self on; it is tested back on the main queue, where the row
  // lives.
  tv::dispatch::globalAsync([self, path] {
    tv::dispatch::mainAsync([self, path] {
      if (!self || path.isEmpty()) return;
      // With a grant the mount point opens when it can be read; else it is shown selected.
      const bool granted = VKMDiskPermissions::sharedInstance().authorizedURL().isValid();
      // Which folder was granted makes no difference here, but a grant whose folder no longer
      // exists counts as none.
      const bool open = granted && QFileInfo(path).isReadable();
      tv::Workspace::shared().revealInFileManager(path, open);
    });
  });
}
