/*
 * Matches a set of row widgets to the disk records last given to setModelData, and turns
 * successive drive totals into differences for a graph. updateCombinedView makes, fills, drops and
 * places the rows; resizeModuleView works out the visible height and signals it. Settings arrive
 * as notifications, are kept in members and pushed to the present rows, so that a row made later
 * starts with the same values. buildContent has to run before awakeFromNib, which binds the
 * colours and sets up the graph only if they are there.
 */
#include "modules/disk/VKMDisksCombinedView.h"

#include "common/modules/YRIsTodayExtenstion.h"
#include "modules/disk/VKMDISKKeys.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"

#include <algorithm>

TV_REGISTER_CLASS(VKMDisksCombinedView)

VKMDisksCombinedView::VKMDisksCombinedView(QWidget* parent) : tv::View(parent) {
  setFrameSize(QSizeF(kWidth, 0));
}

VKMDisksCombinedView::~VKMDisksCombinedView() {
  // The observers' lambdas capture this, so they have to go before the object does.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  tv::unbind(this, "windowBackgroundStyle");
}

void VKMDisksCombinedView::setWindowBackgroundStyle(qint64 style) {
  windowBackgroundStyle_ = style;
  if (!scrollview_) return;
  scrollview_->setScrollerKnobStyle(style == 0 ? VKMCombinedScrollView::KnobDark : VKMCombinedScrollView::KnobLight);
  scrollview_->setScrollerStyle(VKMCombinedScrollView::OverlayScrollerStyle);
}

void VKMDisksCombinedView::buildContent(QWidget* panel, VKMColor* colors, VKMGraphArrays* history) {
  colorObject = colors;
  grapharrayobj_ = history;
  scrollview_ = new VKMCombinedScrollView(panel);
  // The list hands itself over as the scrolled document, while the graph is a child of the panel
  // and stays in place when the rows scroll.
  scrollview_->setDocumentView(this);
  netGraph_ = new VKMGraph(QRectF(10, 4, kWidth - 20, kGraphHeight), panel);
  netGraph_->setColorObject(colors);
  netGraph_->setGraphObject(history);
  netGraph_->hide();
}

void VKMDisksCombinedView::awakeFromNib() {
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, disk::kMaxNumberOfDisk, [this](const tv::Notification& n) {
    maxDisks_ = n.object.toLongLong();
    resizeModuleView();
  });
  center.addObserver(this, disk::kEjectAllOneShot, [this](const tv::Notification& n) {
    isEjectAllInOneClick_ = n.object.toLongLong() != 0;
    // Goes by the model's records; one that has no row yet gives null here and is skipped.
    for (const QVariant& v : modelData_.value(disk::kDisks).toList())
      if (VKMDisksUnitView* row = rowFor(v.toMap().value(disk::kDevice).toString()))
        row->setIsEjectAllInOneClick(isEjectAllInOneClick_);
  });
  center.addObserver(this, disk::kActivityIndStyle,
                     [this](const tv::Notification& n) { setIndicatorShape(int(n.object.toLongLong())); });
  center.addObserver(this, disk::kArrowColorRead,
                     [this](const tv::Notification& n) { setUpArrowColor(n.object.value<QColor>()); });
  center.addObserver(this, disk::kArrowColorWrite,
                     [this](const tv::Notification& n) { setDownArrowColor(n.object.value<QColor>()); });
  center.addObserver(this, disk::kActivityIndColoringStyle, [this](const tv::Notification& n) {
    const qint64 style = n.object.toLongLong();
    // Other values leave the arrows as they are. 0 becomes mode 3 and 1 becomes mode 2, the same
    // for both arrows.
    if (style != 0 && style != 1) return;
    setIsUsingColoredDOWNArrow(style == 0 ? 3 : 2);
    setIsUsingColoredUPArrow(style == 0 ? 3 : 2);
  });
  center.addObserver(this, disk::kShowGraph, [this](const tv::Notification& n) {
    // In the today extension the graph stays off whatever the setting says.
    isDISKGraphShown_ = n.object.toLongLong() != 0 && !YRIsTodayExtenstion::isTodayExtention();
    resizeModuleView();
  });
  center.addObserver(this, disk::kGraphType, [this](const tv::Notification& n) {
    if (netGraph_) netGraph_->setGraphDefinedType(int(n.object.toLongLong()));
  });
  center.addObserver(this, disk::kDataType,
                     [this](const tv::Notification& n) { activityDataTypeDidChange(n.object.toLongLong()); });
  if (colorObject) tv::bind(this, "windowBackgroundStyle", colorObject, "windowBackgroundStyle");
  if (netGraph_) {
    netGraph_->awakeFromNib();
    netGraph_->setGraphDefinedType(1);
    netGraph_->setIsMaxValueDynamic(true);
  }
  resizeModuleView();
}

void VKMDisksCombinedView::eachRow(const std::function<void(VKMDisksUnitView*)>& fn) {
  // Walks the order list, not the hash, and passes over keys whose row has been deleted, since the
  // QPointer is then null.
  for (const QString& key : viewOrderArray_)
    if (VKMDisksUnitView* row = combinedWindowViews_.value(key)) fn(row);
}

void VKMDisksCombinedView::setUpArrowColor(const QColor& c) {
  upArrowColor_ = c;
  eachRow([&](VKMDisksUnitView* r) { r->setUpArrowColor(c); });
}
void VKMDisksCombinedView::setDownArrowColor(const QColor& c) {
  downArrowColor_ = c;
  eachRow([&](VKMDisksUnitView* r) { r->setDownArrowColor(c); });
}
void VKMDisksCombinedView::setIsUsingColoredUPArrow(int mode) {
  isUsingColoredUPArrow_ = mode;
  eachRow([&](VKMDisksUnitView* r) { r->setIsUsingColoredUPArrow(mode); });
}
void VKMDisksCombinedView::setIsUsingColoredDOWNArrow(int mode) {
  isUsingColoredDOWNArrow_ = mode;
  eachRow([&](VKMDisksUnitView* r) { r->setIsUsingColoredDOWNArrow(mode); });
}
void VKMDisksCombinedView::setIndicatorShape(int shape) {
  indicatorShape_ = shape;
  eachRow([&](VKMDisksUnitView* r) { r->setIndicatorShape(shape); });
}

qint64 VKMDisksCombinedView::numberOfPartitionForVolume(const QString& devicePath) const {
  if (devicePath.isEmpty()) return 0;
  // Reached from a row's eject press by name. A path the media map does not list counts 0, for
  // which the row asks nothing.
  return modelData_.value(disk::kMedia).toMap().value(devicePath, qint64(0)).toLongLong();
}

void VKMDisksCombinedView::updateCombinedView() {
  const qsizetype before = combinedWindowViews_.size();
  const QVariantList disks = modelData_.value(disk::kDisks).toList();
  QSet<QString> listed;
  for (const QVariant& v : disks) {
    const QVariantMap record = v.toMap();
    const QString key = record.value(disk::kDevice).toString();
    // A record without a device cannot be keyed and gets no row. Two records with the same device
    // share one row, and the later one's values stand.
    if (key.isEmpty()) continue;
    listed.insert(key);
    VKMDisksUnitView* row = rowFor(key);
    if (!row) {
      row = new VKMDisksUnitView(colorObject);
      row->setDelegate(this);
      row->setIsEjectAllInOneClick(isEjectAllInOneClick_);
      // The colours are invalid until one has been set; until then the row keeps its own.
      if (upArrowColor_.isValid()) row->setUpArrowColor(upArrowColor_);
      if (downArrowColor_.isValid()) row->setDownArrowColor(downArrowColor_);
      row->setIsUsingColoredUPArrow(isUsingColoredUPArrow_);
      row->setIsUsingColoredDOWNArrow(isUsingColoredDOWNArrow_);
      row->setIndicatorShape(indicatorShape_);
      row->setActivityDataType(activityDataType_);
      addView(row, key);
    }
    row->setFreespace(record.value(disk::kFree).toFloat());
    row->setPurgeablespace(record.value(disk::kPurgeable).toFloat());
    row->setTotalstorage(record.value(disk::kTotal).toFloat());
    row->setDeviceName(record.value(disk::kName).toString());
    row->setIsEjectable(record.value(disk::kEjectable).toBool());
    row->setVolumePath(record.value(disk::kPath).toString());
    row->setDevicePath(record.value(disk::kDevicePath).toString());
    // The setters for the name and the sizes only store, so this call comes after them to put the
    // values on screen.
    row->updateView();
  }
  // Works on a copy of the keys, because removeBundleIdentifier takes entries out of the hash.
  const QStringList keys = combinedWindowViews_.keys();
  for (const QString& key : keys)
    if (!listed.contains(key)) removeBundleIdentifier(key);
  reOrderViews();
  // Of what a refresh changes, only the number of rows affects the height; swapping one volume for
  // another needs no resize.
  if (combinedWindowViews_.size() != before) resizeModuleView();
}

void VKMDisksCombinedView::addView(VKMDisksUnitView* row, const QString& key) {
  if (combinedWindowViews_.contains(key)) return;
  combinedWindowViews_.insert(key, row);
  row->setParent(this);
  // QWidget::setParent hides the widget, so it has to be shown again.
  row->show();
  // The newest key goes first; rowOrder reads the list backwards to get the oldest at the top.
  if (!viewOrderArray_.contains(key)) viewOrderArray_.prepend(key);
}

void VKMDisksCombinedView::removeBundleIdentifier(const QString& key) {
  // Not deleted here: a refresh may come while the row's eject prompt is open.
  if (VKMDisksUnitView* row = combinedWindowViews_.take(key)) row->discard();
  viewOrderArray_.removeAll(key);
}

QStringList VKMDisksCombinedView::rowOrder() const {
  QStringList order;
  for (auto it = viewOrderArray_.crbegin(); it != viewOrderArray_.crend(); ++it)
    if (combinedWindowViews_.value(*it)) order << *it;
  return order;
}

void VKMDisksCombinedView::reOrderViews() {
  // First added at the top.
  const QStringList order = rowOrder();
  // The document is as tall as all the rows, those beyond maxDisks_ included; only the scroll
  // view's frame is limited.
  const double h = VKMDisksUnitView::kHeight * double(order.size());
  if (tv::View::frameOf(this).size() != QSizeF(kWidth, h)) setFrameSize(QSizeF(kWidth, h));
  for (int i = 0; i < order.size(); ++i) {
    VKMDisksUnitView* row = combinedWindowViews_.value(order[i]);
    // The y axis points up, so the top row has the greatest y: with three rows of 40, h is 120 and
    // the rows lie at 80, 40 and 0.
    const QRectF frame(0, h - (i + 1) * VKMDisksUnitView::kHeight, kWidth, VKMDisksUnitView::kHeight);
    if (tv::View::frameOf(row) != frame) tv::View::setFrameOf(row, frame);
  }
}

double VKMDisksCombinedView::contentHeight() const { return scrollViewHeight_ + labelBottom_; }

void VKMDisksCombinedView::resizeModuleView() {
  qint64 n = combinedWindowViews_.size();
  // maxDisks_ starts at 0, so outside the today extension the list has no height until a limit is
  // announced.
  if (!YRIsTodayExtenstion::isTodayExtention()) n = std::min(n, maxDisks_);
  if (netGraph_) netGraph_->setHidden(!isDISKGraphShown_);
  // 40 is the graph's height of 32 with 4 below and 4 above it.
  labelBottom_ = isDISKGraphShown_ ? 40 : 4;
  // With five rows, a limit of three and the graph shown, this is 120, contentHeight gives 160,
  // and the scroller is needed because 5 > 3.
  scrollViewHeight_ = double(n) * VKMDisksUnitView::kHeight;
  if (scrollview_) {
    tv::View::setFrameOf(scrollview_, QRectF(0, labelBottom_, kWidth, scrollViewHeight_));
    scrollview_->scrollViewNeeded(qint64(combinedWindowViews_.size()) > n);
  }
  Q_EMIT contentHeightChanged();
}

void VKMDisksCombinedView::updateIndicatorStatus(const QVariant& value) {
  if (isClearingGraphArray_) return;
  const QVariantMap disks = value.toMap();
  const QString writeKey = activityDataType_ == 1 ? QStringLiteral("diskWriteOperation") : QStringLiteral("diskWriteBytes");
  const QString readKey = activityDataType_ == 1 ? QStringLiteral("diskReadOperation") : QStringLiteral("diskReadBytes");
  // A row the sample does not mention gets an empty map, which it compares like any other entry.
  eachRow([&](VKMDisksUnitView* r) { r->setNewdiskBytesValues(disks.value(r->deviceExtendedPath()).toMap()); });
  const QVariantMap all = disks.value(QStringLiteral("allDrives")).toMap();
  const float w = all.value(writeKey).toFloat();
  // A base of 0 counts as no earlier sample, so the first total adds no point. After that a point
  // is the growth since the last sample: 1000 followed by 1500 adds 500, and a fall to 200 adds 0
  // instead of a negative value.
  if (valueForGraph1_ != 0 && grapharrayobj_) grapharrayobj_->addNewValue(std::max(0.0f, w - valueForGraph1_));
  valueForGraph1_ = w;
  const float r = all.value(readKey).toFloat();
  if (valueForGraph2_ != 0 && grapharrayobj_) grapharrayobj_->addNewValue2(std::max(0.0f, r - valueForGraph2_));
  valueForGraph2_ = r;
  updateViewGraph();
}

void VKMDisksCombinedView::updateViewGraph() {
  // The sample is already in the history by now; only the redraw is saved while the graph cannot
  // be seen.
  if (tv::View::isWindowOnScreen(this) && !isClearingGraphArray_ && isDISKGraphShown_ && netGraph_)
    netGraph_->setNeedsDisplay(true);
}

void VKMDisksCombinedView::activityDataTypeDidChange(qint64 type) {
  // While this is set, updateIndicatorStatus drops samples and updateViewGraph asks for no redraw.
  isClearingGraphArray_ = true;
  activityDataType_ = type;
  if (grapharrayobj_) grapharrayobj_->initArrays();
  // Bytes and operations cannot be subtracted from each other, so the next sample has to start a
  // new base.
  valueForGraph1_ = 0;
  valueForGraph2_ = 0;
  eachRow([&](VKMDisksUnitView* r) { r->setActivityDataType(type); });
  isClearingGraphArray_ = false;
}
