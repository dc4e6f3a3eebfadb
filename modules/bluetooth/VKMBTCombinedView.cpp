/*
 * Keeps a list of device rows in step with the module's data. The caller stores a new map with
 * setModelData and then calls updateCombinedView, which creates or refreshes a row for each
 * visible record and drops rows whose record is gone or hidden. reOrderViews then stacks the rows
 * inside the list, while resizeModuleView sizes the scroll view around it, places the no-adapter
 * line and signals the panel. buildContent must run before awakeFromNib, because the latter uses
 * the colour object and scroll view set there.
 */
#include "modules/bluetooth/VKMBTCombinedView.h"

#include "common/modules/VKMLocalization.h"
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

#include <algorithm>

TV_REGISTER_CLASS(VKMBTCombinedView)

VKMBTCombinedView::VKMBTCombinedView(QWidget* parent) : tv::View(parent) { setFrameSize(QSizeF(kWidth, 0)); }

VKMBTCombinedView::~VKMBTCombinedView() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  tv::unbind(this, "windowBackgroundStyle");
  // The label is a child of the panel, not of this view, so either may go first. The guarded
  // pointer tells whether there is still something to unbind.
  if (noAdapterLabel_) {
    tv::unbind(noAdapterLabel_, "textColor");
    tv::unbind(noAdapterLabel_, "font");
  }
}

void VKMBTCombinedView::buildContent(QWidget* panel, VKMColor* colors) {
  colorObject = colors;
  // This view becomes the scroll view's document, while the label is placed directly in the panel
  // so that it does not scroll with the rows.
  scrollview_ = new VKMCombinedScrollView(panel);
  scrollview_->setDocumentView(this);
  noAdapterLabel_ = new tv::TextField(panel);
  noAdapterLabel_->makeLabel();
  noAdapterLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  noAdapterLabel_->setStringValue(vkm::localizedString(this, QStringLiteral("No Bluetooth adapter")));
  noAdapterLabel_->hide();
  if (colorObject) {
    tv::bind(noAdapterLabel_, "textColor", colorObject, "windowSecondaryLabelColor");
    tv::bind(noAdapterLabel_, "font", colorObject, "fontforLeftLabels");
  }
}

void VKMBTCombinedView::awakeFromNib() {
  if (colorObject) tv::bind(this, "windowBackgroundStyle", colorObject, "windowBackgroundStyle");
  // Applied once directly, so the scroller gets its style even when there is no colour object to
  // bind to.
  updateScrollStyle(windowBackgroundStyle_);
  tv::NotificationCenter::defaultCenter().addObserver(this, bt::kNeedToUpdateWindowIcons, [this](const tv::Notification&) {
    // The update is put off to the main queue instead of running inside the sender's post.
    tv::dispatch::mainAsync(this, [this] { updateCombinedView(); });
  });
  resizeModuleView();
}

void VKMBTCombinedView::setWindowBackgroundStyle(qint64 style) {
  windowBackgroundStyle_ = style;
  updateScrollStyle(style);
}

void VKMBTCombinedView::updateScrollStyle(qint64 style) {
  if (!scrollview_) return;
  // Style 0 gets the dark knob; every other value gets the light one.
  scrollview_->setScrollerKnobStyle(style == 0 ? VKMCombinedScrollView::KnobDark : VKMCombinedScrollView::KnobLight);
  scrollview_->setScrollerStyle(VKMCombinedScrollView::OverlayScrollerStyle);
}

void VKMBTCombinedView::updateCombinedView() {
  const int before = rowCount();
  // Remembered because the no-adapter line can appear or vanish while the rows stay the same, and
  // the height must still follow.
  const bool noAdapterBefore = noAdapter_;
  // A missing key reads as false, so the adapter is taken as present until the data says
  // otherwise.
  noAdapter_ = modelData_.value(bt::kNoAdapter).toBool();
  const QVariantMap devices = modelData_.value(bt::kDevices).toMap();
  // Read as the preferences show it.
  const auto hidden = [](const QVariantMap& r) { return tv::UserDefaults::boolValue(r.value(bt::kHideInWindow)); };
  for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
    const QVariantMap r = it->toMap();
    // Skipping only prevents creation or refresh; a row that already exists for a hidden device is
    // removed in the second loop.
    if (hidden(r)) continue;
    // An existing row is reused, which keeps its connection toggle and any busy state across
    // updates.
    VKMBTUnitView* row = rowFor(it.key());
    if (!row) {
      row = new VKMBTUnitView(colorObject, kWidth);
      row->delegate = this;
      addView(row, it.key());
    }
    row->deviceName = r.value(bt::kRecName).toString();
    row->setIconIdentifier(r.value(bt::kRecIconIdentifier).toLongLong());
    row->setBatteryPerc(r.value(bt::kRecBatteryLevel).toFloat());
    row->batteryLeftPerc = r.value(bt::kRecBatteryLevelLeft).toFloat();
    row->batteryRightPerc = r.value(bt::kRecBatteryLevelRight).toFloat();
    row->batteryCasePerc = r.value(bt::kRecBatteryLevelCase).toFloat();
    row->setIsConnected(r.value(bt::kRecIsConnected).toBool());
    row->deviceAddress = r.value(bt::kRecAddress).toString();
    row->deviceUUID = r.value(bt::kRecUuid).toString();
    // Comes after all the fields are set, so the row is drawn from one complete record.
    row->updateView();
  }
  // keys() returns a copy, so rows can be removed from the map during the loop.
  for (const QString& address : combinedWindowViews_.keys()) {
    const auto it = devices.constFind(address);
    if (it == devices.cend() || hidden(it->toMap())) removeBundleIdentifier(address);
  }
  if (rowCount() != before) reOrderViews();
  if (rowCount() != before || noAdapter_ != noAdapterBefore) resizeModuleView();
}

void VKMBTCombinedView::addView(VKMBTUnitView* row, const QString& address) {
  // A row is refused if it is null, already in this list, or if its address is taken. A refused
  // row is not adopted, so it stays the caller's to delete.
  if (!row || row->parentWidget() == this || combinedWindowViews_.contains(address)) return;
  combinedWindowViews_.insert(address, row);
  addSubview(row);
  // Qt leaves a child hidden when it is added to a parent that is already visible, so it must be
  // shown explicitly.
  row->show();
  if (!viewOrderArray_.contains(address)) viewOrderArray_.prepend(address);
}

void VKMBTCombinedView::removeBundleIdentifier(const QString& address) {
  VKMBTUnitView* row = combinedWindowViews_.take(address);
  if (row) {
    // A toggle under way holds the row through a QPointer; deleting later
    // keeps a click being handled safe.
    row->toggle()->removeRegistration();
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
  }
  viewOrderArray_.removeAll(address);
}

QStringList VKMBTCombinedView::activeViewsOrder() const {
  QStringList order = combinedWindowViews_.keys();  // ascending by plain comparison
  // The computer's own battery is moved to the front only if it has a row; otherwise the plain
  // order stands.
  if (order.removeAll(bt::kInternalBatteryAddress) > 0) order.prepend(bt::kInternalBatteryAddress);
  return order;
}

void VKMBTCombinedView::reOrderViews() {
  const QStringList order = activeViewsOrder();
  const double h = VKMBTUnitView::kHeight * double(order.size());
  if (frame().size() != QSizeF(kWidth, h)) setFrameSize(QSizeF(kWidth, h));
  for (int i = 0; i < order.size(); ++i) {
    // Coordinates are y-up, so the first row gets the highest y. With three rows of height H the
    // list is 3H tall and the rows sit at 2H, H and 0.
    const QRectF f(0, h - (i + 1) * VKMBTUnitView::kHeight, kWidth, VKMBTUnitView::kHeight);
    tv::View::setFrameOf(combinedWindowViews_.value(order[i]), f);
  }
}

double VKMBTCombinedView::messageHeight() const { return noAdapter_ ? VKMBTUnitView::kHeight : 0; }

// Works from the row count and noAdapter_, so both must be current before the call. The list
// itself is sized in reOrderViews, not here.
void VKMBTCombinedView::resizeModuleView() {
  labelBottom_ = 4;
  scrollViewHeight_ = double(rowCount()) * VKMBTUnitView::kHeight;
  if (scrollview_) tv::View::setFrameOf(scrollview_, QRectF(0, labelBottom_, kWidth, scrollViewHeight_));
  if (noAdapterLabel_) {
    // Above the rows, where the first row's name would start.
    tv::View::setFrameOf(noAdapterLabel_, QRectF(7, labelBottom_ + scrollViewHeight_ + 3, kWidth - 14, 16));
    noAdapterLabel_->setVisible(noAdapter_);
  }
  // Sent on every call, even when the height is unchanged; listeners read the new value from
  // contentHeight().
  Q_EMIT contentHeightChanged();
}
