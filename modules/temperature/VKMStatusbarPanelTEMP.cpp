/*
 * Keeps a scrolling list of sensor rows in step with modelData and with settings that arrive as
 * notifications. Handlers store the new value first, then have the base class lay the rows out
 * again or rewrite their values. The rows themselves hold the displayed temperatures, and sorting
 * reads them back from there, so values have to be written before the rows are ordered. Height
 * flows from the row count through visibleListHeight() into fitToRows(), which sizes content,
 * scroll view and panel together.
 */
#include "modules/temperature/VKMStatusbarPanelTEMP.h"

#include "common/services/VKMSensorEntries.h"
#include "modules/temperature/VKMTEMPKeys.h"
#include "platform/bundle/Binding.h"
#include "platform/gui/View.h"

#include <algorithm>

namespace s = vkm::sensors;

namespace {
const QString kScrollerStyleDidChange = QStringLiteral("NSPreferredScrollerStyleDidChangeNotification");
// Compared with == in updateFields(), so only a reading of exactly this value counts as missing.
// It is also the sort value of rows without a title.
constexpr float kNoReadingCelsius = -127;
}  // namespace

VKMStatusbarPanelTEMP::VKMStatusbarPanelTEMP(bool limitsRows, QWidget* parent)
    : VKMSensorListPanel(temp::kSelectedSensor, 1, parent), limitsRows_(limitsRows) {
  // Rows are created as children of this widget, so it has to exist before makeRow() runs.
  sensorsContentView_ = new QWidget;
  scrollview_ = new VKMCombinedScrollView(this);
  // The height stays 0 until fitToRows() knows how many rows there are.
  tv::View::setFrameOf(scrollview_, QRectF(0, graphGap_, kWidth, 0));
  tv::View::setFrameOf(sensorsContentView_, QRectF(0, 0, kWidth, kRowsTop));
  scrollview_->setDocumentView(sensorsContentView_);
  scrollview_->show();
  // Rows take their format from these strings as they are set up, so they are filled before any
  // unit has been announced; the unit is still 0, which gives Celsius.
  updateFormats();
}

VKMStatusbarPanelTEMP::~VKMStatusbarPanelTEMP() {
  tv::unbind(this, "windowBackgroundStyle");
  // The observers capture this object and must be gone before it is.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMStatusbarPanelTEMP::awakeFromNib() {
  VKMSensorListPanel::awakeFromNib();
  // Defaults are set before the observers are added, so that a setting announced later is not
  // overwritten.
  maxSensors_ = 32;
  isSortedByTemperature_ = false;
  auto& center = tv::NotificationCenter::defaultCenter();
  center.addObserver(this, kScrollerStyleDidChange, [this](const tv::Notification&) { updateScrollStyle(); });
  center.addObserver(this, temp::kMaxNumberOfSensors, [this](const tv::Notification& n) { maxSensorsDidChanged(n); });
  center.addObserver(this, temp::kOrderSensors, [this](const tv::Notification& n) { orderSensorsDidChanged(n); });
  center.addObserver(this, temp::kShowGraph, [this](const tv::Notification& n) { showGraphDidChanged(n); });
  center.addObserver(this, temp::kTemperatureType, [this](const tv::Notification& n) { menuBarUnitTempDidChange(n); });
  if (colorObject) tv::bind(this, "windowBackgroundStyle", colorObject, "windowBackgroundStyle");
  updateScrollStyle();
}

void VKMStatusbarPanelTEMP::updateFormats() {
  stringFormat_ = VKMLoc(tempUnitType_ != 0 ? QStringLiteral("%.0f°F") : QStringLiteral("%.0f°C"));
  // Built from stringFormat_, so the line above has to run first.
  stringPeakFormat_ = peakFormatFor(VKMLoc(QStringLiteral("Maximum recorded value:")), stringFormat_);
}

void VKMStatusbarPanelTEMP::maxSensorsDidChanged(const tv::Notification& n) {
  maxSensors_ = n.object.toLongLong();
  reorderSubSviews();
}

void VKMStatusbarPanelTEMP::orderSensorsDidChanged(const tv::Notification& n) {
  isSortedByTemperature_ = n.object.toBool();
  reorderSubSviews();
}

void VKMStatusbarPanelTEMP::showGraphDidChanged(const tv::Notification& n) {
  setGraphShown(n.object.toBool());
  // Asks isCPUGraphShown() for the state just set, so setGraphShown() must come first. The layout
  // that follows picks the new gap up in fitToRows().
  graphGap_ = isCPUGraphShown() ? kGraphRoom : 10;
  reorderSubSviews();
}

void VKMStatusbarPanelTEMP::menuBarUnitTempDidChange(const tv::Notification& n) {
  tempUnitType_ = n.object.toLongLong();
  // updateFields() hands these formats to the rows, so they must change before the view is
  // updated; otherwise converted numbers would carry the old unit sign.
  updateFormats();
  updateView();
}

void VKMStatusbarPanelTEMP::setWindowBackgroundStyle(qint64 style) {
  windowBackgroundStyle_ = style;
  if (scrollview_)
    scrollview_->setScrollerKnobStyle(style == 0 ? VKMCombinedScrollView::KnobDark : VKMCombinedScrollView::KnobLight);
  updateScrollStyle();
}

void VKMStatusbarPanelTEMP::updateScrollStyle() {
  if (scrollview_) scrollview_->setScrollerStyle(VKMCombinedScrollView::OverlayScrollerStyle);
}

VKMSensorUnitView* VKMStatusbarPanelTEMP::makeRow() {
  return new VKMUnitViewTEMP(colorObject, unittype(), sensorsContentView_);
}

void VKMStatusbarPanelTEMP::setUpRow(VKMSensorUnitView* row, const QVariantMap& entry) {
  row->setTitlename(entry.value(s::kTitle).toString());
  row->setStringFormat(stringFormat_);
}

void VKMStatusbarPanelTEMP::updateView() {
  // The base call comes first because orderedKeys() sorts by what the rows hold. With the window
  // hidden the new sort is skipped.
  VKMSensorListPanel::updateView();
  // Sorted by temperature, the rows follow the values just written.
  if (isSortedByTemperature_ && windowIsVisible()) reorderSubSviews();
}

// Walks the existing rows, not the data. A row whose key has left modelData gets an empty entry
// and with it a null title, which orderedKeys() uses to tell such rows apart.
void VKMStatusbarPanelTEMP::updateFields() {
  const QVariantMap data = modelData();
  for (auto it = viewsDico().constBegin(); it != viewsDico().constEnd(); ++it) {
    VKMSensorUnitView* row = it.value();
    if (!row) continue;
    const QVariantMap entry = data.value(it.key()).toMap();
    row->setStringFormat(stringFormat_);
    row->setStringPeakFormat(stringPeakFormat_);
    const QVariant title = entry.value(s::kTitle);
    row->setTitlename(title.isValid() ? title.toString() : QString());
    const float v = s::value(entry);
    // Tested in Celsius, before any conversion: in Fahrenheit -127 would become about -196.6 and
    // no longer match. The row's peak value is left as it was.
    if (v == kNoReadingCelsius) {
      row->setCurrentvalue(VKMSensorUnitView::kNoReading);
    } else {
      const float peak = s::value(entry, s::kPeakValue);
      const bool f = tempUnitType_ != 0;
      // Readings and peaks arrive in Celsius and are converted just for the row, for example 50 to
      // 122.
      row->setCurrentvalue(f ? static_cast<float>(s::celciusToFarenheit(v)) : v);
      row->setPeakvalue(f ? static_cast<float>(s::celciusToFarenheit(peak)) : peak);
    }
    row->updateView();
  }
}

// Orders the keys by what the rows show at the moment. Both sorts are stable, so rows that compare
// equal keep the order in which the keys were listed, and do not swap places from one update to
// the next.
QStringList VKMStatusbarPanelTEMP::orderedKeys() const {
  QStringList keys = viewsDico().keys();
  auto row = [this](const QString& key) { return viewsDico().value(key).data(); };
  if (isSortedByTemperature_) {
    auto temperature = [&](const QString& key) {
      const VKMSensorUnitView* r = row(key);
      // Rows showing 48 and 61 come out as 61, 48; one without a title counts as -127 and follows
      // them. The unit does not matter, since converting to Fahrenheit keeps the order.
      return !r || r->titlename().isNull() ? kNoReadingCelsius : r->currentvalue();
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString& a, const QString& b) { return temperature(a) > temperature(b); });
  } else {
    auto name = [&](const QString& key) {
      const VKMSensorUnitView* r = row(key);
      // A row without a title is sorted under this word, so it lands among the names starting with
      // "u", not at the end.
      return !r || r->titlename().isNull() ? QStringLiteral("undefined") : r->titlename();
    };
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
      return QString::compare(name(a), name(b), Qt::CaseInsensitive) < 0;
    });
  }
  return keys;
}

double VKMStatusbarPanelTEMP::visibleListHeight() const {
  const qint64 rows = viewsDico().size();
  // When every row fits, the 4 points above the first one show too: no
  // scroller for a list that has nothing to scroll.
  if (!limitsRows_ || maxSensors_ >= rows) return kRowsTop + 16.0 * double(rows);
  // With 40 rows and a limit of 32 the list shows 16 x 32 = 512 points and scrolls; with 20 rows
  // the case above gives 4 + 320 = 324.
  return 16.0 * double(std::min(maxSensors_, rows));
}

// The content takes the full height of the rows while the scroll view takes the visible part; the
// difference is what scrolls. For 40 rows of 16 points, a limit of 32 and a gap of 10, the content
// is 644 high, the scroll view 512 and the panel 522.
void VKMStatusbarPanelTEMP::fitToRows(double rowsHeight) {
  if (sensorsContentView_) tv::View::setFrameSizeOf(sensorsContentView_, QSizeF(kWidth, kRowsTop + rowsHeight));
  const double visible = visibleListHeight();
  if (scrollview_) tv::View::setFrameOf(scrollview_, QRectF(0, graphGap_, kWidth, visible));
  const QSizeF size(kWidth, visible + graphGap_);
  if (frame().size() != size) setFrameSize(size);
  setNeedsLayout(true);
}
