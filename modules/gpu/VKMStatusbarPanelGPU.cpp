/*
 * Builds and refreshes a panel that stacks one row per GPU under a frame-rate line and above a
 * history graph. buildContent creates the fixed parts and awakeFromNib subscribes to the graph
 * switch. updateView then compares the model's GPU map with the rows held, adds missing rows and
 * writes the figures into them. Rows hang from each other by constraints that are thrown away and
 * made again as a set, after which the panel's height is recomputed. buildContent must come first,
 * because updateView creates no rows without a colour object.
 */
#include "modules/gpu/VKMStatusbarPanelGPU.h"

#include "common/kit/YRView.h"
#include "common/services/VKMHelperObject.h"
#include "common/services/VKMReadings.h"
#include "modules/gpu/VKMGPUKeys.h"
#include "modules/gpu/VKMGPUValues.h"
#include "platform/bundle/Binding.h"
#include "platform/gui/View.h"

namespace {
constexpr double kGraphHeight = 32;

// A null result from edgeConstraint is skipped, so callers need not check. Insets from the right
// and bottom edges are negative, those from the left and top positive.
void pin(QWidget* panel, QWidget* sub, qint64 edge, float constant) {
  if (tv::LayoutConstraint* c = YRView::edgeConstraint(edge, panel, sub, constant)) c->setActive(true);
}

tv::TextField* topLabel(QWidget* panel, VKMColor* colors, Qt::Alignment alignment, const char* color,
                        const char* font) {
  auto* l = new tv::TextField(panel);
  l->makeLabel();
  l->setFrame(QRectF(0, 0, 130, 16));
  l->setAlignment(alignment | Qt::AlignVCenter);
  pin(panel, l, 3, 2);
  // Right-aligned texts hang from edge 6 with -8 and the others from edge 5 with 8, so both stay 8
  // points inside the panel.
  pin(panel, l, alignment & Qt::AlignRight ? 6 : 5, alignment & Qt::AlignRight ? -8 : 8);
  if (colors) {
    tv::bind(l, "textColor", colors, color);
    tv::bind(l, "font", colors, font);
  }
  return l;
}
}  // namespace

VKMStatusbarPanelGPU::VKMStatusbarPanelGPU(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  setFrameSize(QSizeF(kWidth, kRowsTop + kGraphRoom));
}

// The observer's handler captures this, so it is removed before the members go. The labels are
// QPointers: one that is already destroyed reads as null and is skipped.
VKMStatusbarPanelGPU::~VKMStatusbarPanelGPU() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  for (QWidget* l : {static_cast<QWidget*>(fpsValue), static_cast<QWidget*>(fpsCaption)})
    if (l) {
      tv::unbind(l, "textColor");
      tv::unbind(l, "font");
    }
}

void VKMStatusbarPanelGPU::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  colorObject = colors;
  fpsCaption = topLabel(this, colors, Qt::AlignLeft, "windowSecondaryLabelColor", "fontforLeftLabels");
  fpsCaption->setStringValue(VKMLoc(QStringLiteral("Frames per second")));
  fpsValue = topLabel(this, colors, Qt::AlignRight, "windowLabelColor", "fontforRightLabels");
  fpsValue->setStringValue(vkm::kNoReading);
  // Shown in place of the frame rate while the helper is missing or outdated.
  auto* note = topLabel(this, colors, Qt::AlignRight, "windowTertiaryLabelColor", "fontforLeftLabels");
  note->setFrame(QRectF(0, 0, 160, 16));
  note->setStringValue(VKMLoc(QStringLiteral("Helper required")));
  missingHelpView = note;
  // The graph's 4 points of offset and 32 of height add up to 36, which fits the 40 points that
  // kGraphRoom adds to the panel's height.
  cpuGraph = new VKMGraph(QRectF(10, 4, kWidth - 20, kGraphHeight), this);
  cpuGraph->setColorObject(colors);
  cpuGraph->setGraphObject(history);
}

void VKMStatusbarPanelGPU::awakeFromNib() {
  modulesViewDynamicContstraints_.clear();
  if (cpuGraph) {
    cpuGraph->awakeFromNib();
    // The history holds utilisation percentages, so the scale ends at 100.
    cpuGraph->setMaxValue(100);
  }
  tv::NotificationCenter::defaultCenter().addObserver(this, gpu::kShowGraph,
                                                      [this](const tv::Notification& n) { showGraphDidChanged(n); });
  viewsDico_.clear();
  unittype_ = 2;
  bottomMargin_ = 0;
  if (missingHelpView) missingHelpView->hide();
  // With no rows yet and the graph shown, the height comes to 20 + 0 + 40 = 60.
  fitHeight();
}

// Both the last row's bottom inset and the panel's height depend on the flag, so the rows are laid
// out again after it changes.
void VKMStatusbarPanelGPU::showGraphDidChanged(const tv::Notification& n) {
  isCPUGraphShown_ = n.object.toBool();
  if (cpuGraph) cpuGraph->setHidden(!isCPUGraphShown_);
  reorderSubSviews();
}

void VKMStatusbarPanelGPU::updateView() {
  const qsizetype gpus = modelData().value(gpu::kGpus).toMap().size();
  // The first rows are made even while the window is off screen, so the panel has its height
  // before it is shown. Later differences in count wait until it is on screen.
  if (viewsDico_.isEmpty() && colorObject) updateSubviewsCreation();
  if (!tv::View::isWindowOnScreen(this)) return;
  if (viewsDico_.size() != gpus && colorObject) updateSubviewsCreation();
  if (!showsHelperMissingView()) {
    const bool helperReady = VKMHelperObject::isHelperDownloaded() && VKMHelperObject::isHelperUpToDate();
    if (missingHelpView) missingHelpView->setHidden(helperReady);
    if (fpsValue) fpsValue->setHidden(!helperReady);
    if (fpsCaption) fpsCaption->setHidden(!helperReady);
  }
  isCPUGraphShown_ = true;
  if (cpuGraph) cpuGraph->setNeedsDisplay(true);
  updateFields();
}

void VKMStatusbarPanelGPU::updateSubviewsCreation() {
  // Turns a nested call into a no-op while rows are being added.
  if (isUpdatingSubviews_) return;
  isUpdatingSubviews_ = true;
  const QVariantMap gpus = modelData().value(gpu::kGpus).toMap();
  // Told before the layout, because reorderSubSviews does nothing while showsHelperMissingView is
  // true.
  updateHelperMissingView(gpus.isEmpty());
  // A key whose row has been destroyed holds a null QPointer, so it gets a new row here just like
  // an unknown key.
  for (auto it = gpus.constBegin(); it != gpus.constEnd(); ++it)
    if (!viewsDico_.value(it.key())) viewsDico_.insert(it.key(), addUnitView());
  reorderSubSviews();
  isUpdatingSubviews_ = false;
}

// Pins only the two sides. The row fixes its own height, and reorderSubSviews supplies the
// vertical position. The explicit show is needed because Qt keeps a child hidden when it is added
// to a visible parent.
VKMUnitViewGPU* VKMStatusbarPanelGPU::addUnitView() {
  auto* row = new VKMUnitViewGPU(colorObject, unittype_, this);
  row->show();
  pin(this, row, 5, 0);
  pin(this, row, 6, 0);
  return row;
}

// Constraints destroyed elsewhere have become null and are left out. The rest are deactivated
// before they are deleted, and the list is emptied so that no entry is handled twice.
void VKMStatusbarPanelGPU::dropRowConstraints() {
  QList<tv::LayoutConstraint*> old;
  for (const QPointer<tv::LayoutConstraint>& c : std::as_const(modulesViewDynamicContstraints_))
    if (c) old.append(c);
  tv::LayoutConstraint::deactivate(old);
  qDeleteAll(old);
  modulesViewDynamicContstraints_.clear();
}

// Chains the rows in key order: the first hangs from the panel's top, each later one from the
// bottom of the row before, and the last is also tied to the panel's bottom. With three rows of 64
// the tops are 20, 84 and 148. The last row ends at 212, which is 40 above the bottom of a
// 252-point panel with its graph.
void VKMStatusbarPanelGPU::reorderSubSviews() {
  if (showsHelperMissingView()) return;
  dropRowConstraints();
  QList<tv::LayoutConstraint*> made;
  QList<VKMUnitViewGPU*> rows;
  for (auto it = viewsDico_.constBegin(); it != viewsDico_.constEnd(); ++it)
    if (it.value()) rows.append(it.value());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    VKMUnitViewGPU* row = rows[i];
    if (i == 0)
      made.append(YRView::edgeConstraint(3, this, row, static_cast<float>(kRowsTop)));
    else
      made.append(tv::LayoutConstraint::create(row, tv::LayoutConstraint::Top, tv::LayoutConstraint::Equal, rows[i - 1],
                                               tv::LayoutConstraint::Bottom));
    if (i == rows.size() - 1)
      made.append(YRView::edgeConstraint(4, this, row, isCPUGraphShown_ ? -static_cast<float>(kGraphRoom) : 0.0f));
  }
  // edgeConstraint may return null, and such entries must be gone before the list is recorded and
  // activated.
  made.removeAll(nullptr);
  for (tv::LayoutConstraint* c : made) modulesViewDynamicContstraints_.append(c);
  tv::LayoutConstraint::activate(made);
  fitHeight();
}

// Counts only rows that still exist. Two rows with the graph give 20 + 128 + 40 = 188, and 148
// without it.
double VKMStatusbarPanelGPU::fittingHeight() const {
  qsizetype rows = 0;
  for (const auto& row : viewsDico_)
    if (row) ++rows;
  return kRowsTop + VKMUnitViewGPU::kUnitHeight * double(rows) + (isCPUGraphShown_ ? kGraphRoom : 0.0) + bottomMargin_;
}

void VKMStatusbarPanelGPU::fitHeight() {
  const double h = fittingHeight();
  if (frame().height() != h) setFrameSize(QSizeF(frame().width(), h));
  // Requested even at an unchanged height, since the constraints may have been replaced.
  setNeedsLayout(true);
}

void VKMStatusbarPanelGPU::updateFields() {
  const QVariantMap data = modelData();
  if (fpsValue) {
    const std::optional<double> rate = VKMGPUValues::value(gpu::kValueFPS, data);
    // The fraction is cut off, not rounded: 59.9 shows as 59.
    const QString fps = rate ? QString::number(static_cast<qlonglong>(*rate)) : vkm::kNoReading;
    if (fps != fpsValue->stringValue()) fpsValue->setStringValue(fps);
  }
  const QVariantMap gpus = data.value(gpu::kGpus).toMap();
  // The settings pane's pop-up titles each GPU the same way.
  const QMap<QString, QString> titles = VKMGPUValues::titles(gpus);
  for (auto it = viewsDico_.constBegin(); it != viewsDico_.constEnd(); ++it) {
    VKMUnitViewGPU* row = it.value();
    if (!row) continue;
    const QVariantMap entry = gpus.value(it.key()).toMap();
    // A key without a title yields an empty string, which the row displays as a dash.
    row->setTitlename(titles.value(it.key()));
    // A figure the GPU does not publish shows "-" (-1).
    row->setValue1(static_cast<float>(VKMGPUValues::memoryPercent(entry).value_or(-1)));
    row->setValue2(static_cast<float>(VKMGPUValues::utilization(entry).value_or(-1)));
    row->updateView();
  }
}
