/*
 * Fills the fan rows of both panels from modelData and sizes the panel around them. The text
 * formats are prepared once on waking and copied into each row at set-up, while the readings are
 * written again on each update. The graph setting arrives by notification and changes the height.
 */
#include "modules/fans/VKMStatusbarPanelFans.h"

#include "common/services/VKMSensorEntries.h"
#include "modules/fans/VKMFansKeys.h"

namespace s = vkm::sensors;

VKMStatusbarPanelFans::VKMStatusbarPanelFans(qint64 unittype, QWidget* parent)
    : VKMSensorListPanel(fans::kSelectedFan, unittype, parent) {}

void VKMStatusbarPanelFans::awakeFromNib() {
  VKMSensorListPanel::awakeFromNib();
  stringFormat_ = VKMLoc(QStringLiteral("%.0f rpm"));
  // Built from stringFormat_, so the speed format has to be set first.
  stringPeakFormat_ = peakFormatFor(VKMLoc(QStringLiteral("Maximum recorded value:")), stringFormat_);
  tv::NotificationCenter::defaultCenter().addObserver(
      this, fans::kShowGraph, [this](const tv::Notification& n) { showGraphDidChanged(n); });
}

void VKMStatusbarPanelFans::showGraphDidChanged(const tv::Notification& n) {
  // The flag is set before the rows are laid out again, because the height depends on it.
  setGraphShown(n.object.toBool());
  reorderSubSviews();
}

VKMSensorUnitView* VKMStatusbarPanelFans::makeRow() { return new VKMUnitView(colorObject, unittype(), this); }

void VKMStatusbarPanelFans::setUpRow(VKMSensorUnitView* row, const QVariantMap&) {
  row->setStringFormat(stringFormat_);
  row->setStringPeakFormat(stringPeakFormat_);
}

void VKMStatusbarPanelFans::updateFields() {
  const QVariantMap data = modelData();
  for (auto it = viewsDico().constBegin(); it != viewsDico().constEnd(); ++it) {
    VKMSensorUnitView* row = it.value();
    if (!row) continue;
    // A fan that has left modelData gives an empty entry, so its row does not keep the old title.
    const QVariantMap entry = data.value(it.key()).toMap();
    // The row passes the title through the fans bundle's table itself.
    row->setTitlename(entry.value(s::kTitle).toString());
    row->setCurrentvalue(s::value(entry));
    row->setPeakvalue(s::value(entry, s::kPeakValue));
    row->setMaxvalue(s::value(entry, s::kMaxValue));
    row->setMinvalue(s::value(entry, s::kMinValue));
    row->updateView();
  }
}

void VKMStatusbarPanelFans::fitToRows(double rowsHeight) {
  // The gap below the last row follows the graph flag at the time of the walk.
  const QSizeF size(kWidth, rowsHeight + (isCPUGraphShown() ? kGraphRoom : 0));
  // An unchanged size is not set again, but layout is requested either way because the rows may
  // have moved.
  if (frame().size() != size) setFrameSize(size);
  setNeedsLayout(true);
}
