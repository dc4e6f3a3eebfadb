/*
 * Keeps a panel's sensor rows in step with modelData. updateView compares the keys, rebuilds the
 * rows or the helper prompt when they differ, and then lets the subclass fill in the values. A
 * rebuild ends in reorderSubSviews, which has the subclass size the panel before it stacks the
 * rows. The prompt's pointer doubles as the state: while it is set, the graph stays hidden and no
 * rows are stacked. buildContent has to come first, as no rebuild happens without a colour object.
 */
#include "common/kit/VKMSensorListPanel.h"

#include "platform/gui/View.h"

namespace {
constexpr double kGraphHeight = 32;
}  // namespace

VKMSensorListPanel::VKMSensorListPanel(const QString& selectedKey, qint64 unittype, QWidget* parent)
    : VKMGenericStatusbarCompactExpandedView(parent), selectedKey_(selectedKey), unittype_(unittype) {
  setFrameSize(QSizeF(kWidth, kGraphRoom));
}

VKMSensorListPanel::~VKMSensorListPanel() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMSensorListPanel::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  colorObject = colors;
  cpuGraph = new VKMGraph(QRectF(10, 4, kWidth - 20, kGraphHeight), this);
  cpuGraph->setColorObject(colors);
  cpuGraph->setGraphObject(history);
  cpuGraph->hide();
}

void VKMSensorListPanel::awakeFromNib() {
  if (cpuGraph) {
    cpuGraph->awakeFromNib();
    cpuGraph->setMaxValue(100);
  }
  viewsDico_.clear();
  if (isTodayExtention()) isCPUGraphShown_ = false;
}

bool VKMSensorListPanel::windowIsVisible() const { return tv::View::isWindowOnScreen(this); }

void VKMSensorListPanel::setGraphShown(bool shown) {
  graphSetting_ = shown && !isTodayExtention();
  isCPUGraphShown_ = graphSetting_;
  // The prompt overrules the switch, but graphSetting_ keeps the choice so that removeHelperView
  // can restore it.
  if (cpuGraph) cpuGraph->setHidden(!graphSetting_ || helperMissingView_);
}

void VKMSensorListPanel::setGraphScaledToItsValues(bool scaled) {
  if (!cpuGraph) return;
  cpuGraph->setIsMaxValueDynamic(scaled);
  if (!scaled) cpuGraph->setMaxValue(100);
  cpuGraph->setNeedsDisplay(true);
}

bool VKMSensorListPanel::needsRebuild() const {
  const QVariantMap data = modelData();
  // Without data the panel is settled once the rows are gone and the prompt is up; until then a
  // rebuild is due.
  if (data.isEmpty()) return !viewsDico_.isEmpty() || !helperMissingView_;
  // Both maps walk their keys in order: compare them side by side.
  auto row = viewsDico_.keyBegin();
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    if (it.key() == selectedKey_) continue;
    // Rows A and B against data A and C differ at the second step; rows left over after the loop
    // mean a key has gone.
    if (row == viewsDico_.keyEnd() || *row != it.key()) return true;
    ++row;
  }
  return row != viewsDico_.keyEnd();
}

void VKMSensorListPanel::setHelperAnsweredWithNone(bool answered) {
  helperAnsweredWithNone_ = answered;
  if (helperMissingView_) helperMissingView_->setAnsweredWithNone(answered);
}

void VKMSensorListPanel::updateView() {
  // Runs before the visibility test, so the rows and the panel's height follow the data even while
  // the window is off screen.
  if (colorObject && needsRebuild()) updateSubviewsCreation();
  if (!windowIsVisible()) return;
  // A prompt that stays up says what the helper needs now, not when it was made.
  if (helperMissingView_) helperMissingView_->followHelper();
  if (!isTodayExtention()) {
    isCPUGraphShown_ = true;
    if (cpuGraph && !cpuGraph->isHidden()) cpuGraph->setNeedsDisplay(true);
  }
  updateFields();
}

void VKMSensorListPanel::updateSubviewsCreation() {
  // The virtual calls below may lead back here; a nested call returns before it can touch the map
  // being walked.
  if (isUpdatingSubviews_) return;
  isUpdatingSubviews_ = true;
  const QVariantMap data = modelData();
  if (data.isEmpty())
    addMissingHelperView();
  else
    removeHelperView();
  for (auto it = viewsDico_.begin(); it != viewsDico_.end();) {
    // A row whose widget was destroyed elsewhere counts as gone too, so the next loop makes it
    // anew.
    if (data.isEmpty() || !data.contains(it.key()) || !it.value()) {
      delete it.value().data();
      it = viewsDico_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
    if (it.key() == selectedKey_ || viewsDico_.contains(it.key())) continue;
    VKMSensorUnitView* row = makeRow();
    // Defaults set ahead of setUpRow, which can therefore replace them for its kind of row.
    row->setWarningValue(0.7f);
    row->setAlertValue(0.9f);
    setUpRow(row, it.value().toMap());
    row->show();
    viewsDico_.insert(it.key(), row);
  }
  // With the prompt up, reorderSubSviews returns early and the order stays empty.
  rowOrder_.clear();
  reorderSubSviews();
  isUpdatingSubviews_ = false;
}

void VKMSensorListPanel::addMissingHelperView() {
  if (helperMissingView_) return;
  helperMissingView_ = new VKMHelperMissing(this);
  helperMissingView_->setAnsweredWithNone(helperAnsweredWithNone_);
  helperMissingView_->show();
  if (cpuGraph) cpuGraph->hide();
  const double height = helperMissingView_->sizeHint().height();
  tv::View::setFrameOf(helperMissingView_, QRectF(0, kPromptMargin, kWidth, height));
  // A prompt 60 points high makes a panel of 76, with 8 points free above and below.
  setFrameSize(QSizeF(kWidth, height + 2 * kPromptMargin));
  setNeedsLayout(true);
}

void VKMSensorListPanel::removeHelperView() {
  if (!helperMissingView_) return;
  // Deleting the widget also nulls the QPointer, which is what lets reorderSubSviews stack rows
  // again.
  delete helperMissingView_.data();
  if (cpuGraph) cpuGraph->setHidden(!graphSetting_);
}

double VKMSensorListPanel::rowsHeight() const {
  double h = 0;
  for (const auto& row : viewsDico_)
    if (row) h += row->unitHeight();
  return h;
}

void VKMSensorListPanel::reorderSubSviews() {
  if (helperMissingView_) return;
  const QStringList order = orderedKeys();
  QWidget* container = rowContainer();
  const double total = rowsTop() + rowsHeight();
  // Has to precede reading the container's height, which the subclass may change here.
  fitToRows(total - rowsTop());
  const double containerHeight = tv::View::frameOf(container).height();
  // Rows hang from the top: y-up frames count from the container's bottom.
  double top = rowsTop();
  for (const QString& key : order) {
    VKMSensorUnitView* row = viewsDico_.value(key);
    if (!row) continue;
    const double h = row->unitHeight();
    // In a container 100 high with no room on top, two rows of 20 get y 80 and y 60.
    const QRectF frame(0, containerHeight - top - h, tv::View::frameOf(container).width(), h);
    if (tv::View::frameOf(row) != frame) {
      // Compared before the new frame is set, since afterwards the sizes would be equal.
      const bool resized = tv::View::frameOf(row).size() != frame.size();
      tv::View::setFrameOf(row, frame);
      // A new row places its labels now, not at some later pass.
      if (resized) row->layoutSubtreeIfNeeded();
    }
    top += h;
  }
  rowOrder_ = order;
}

QString VKMSensorListPanel::peakFormatFor(const QString& caption, const QString& valueFormat) {
  QString text = caption;
  // Doubled before the value format is added, whose own "%" must stay single: "Fan 50%" and "%.0f"
  // give "Fan 50%% %.0f".
  text.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return text + QLatin1Char(' ') + valueFormat;
}
