#include "modules/cpu/VKMStatusbarOverviewView.h"

#include "common/services/YRSystemInfo.h"
#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMCPUPanelSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"

#include <QPointer>

namespace {
float fraction(const QVariantMap& data, const QString& key) { return data.value(key).toFloat(); }
QString indexed(const char* format, qint64 i) { return QString::fromLatin1(format) + QString::number(i); }
}  // namespace

VKMStatusbarOverviewView::VKMStatusbarOverviewView(QWidget* parent) : VKMGenericOverviewView(parent) {}

VKMStatusbarOverviewView::~VKMStatusbarOverviewView() {
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMStatusbarOverviewView::awakeFromNib() {
  VKMGenericOverviewView::awakeFromNib();
  setModuleTrigram(VKMLoc(QStringLiteral("cpu")));
  hasEfficiencyCluster_ = YRSystemInfo::hasEfficiencyCluster();
  registerNotification();
}

void VKMStatusbarOverviewView::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, cpu::kCoresDisplayed, [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
}

void VKMStatusbarOverviewView::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_.store(n.object.toLongLong());
}

void VKMStatusbarOverviewView::setCpuCoresInformation(const QVariantMap& info) {
  cpuCoresInformation_ = info;
  numberOfLogicalCores_ = info.value(QStringLiteral("logicalcpu")).toLongLong();
  numberOfPhysicalCores_ = info.value(QStringLiteral("physicalcpu")).toLongLong();
}

QString VKMStatusbarOverviewView::floatToPercentageString(float f) const { return cpu::percentText(f, 0); }

void VKMStatusbarOverviewView::updateView() {
  const QWidget* window = tv::View::windowOf(this);
  if (!window || !window->isVisible()) return;
  QPointer<VKMStatusbarOverviewView> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    self->updateFields();
    self->updateGaugeColor();
    self->setNeedsDisplay(true);
  });
}

void VKMStatusbarOverviewView::updateFields() {
  const QVariantMap data = modelData();
  const float total = fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU"));
  setStringValue(floatToPercentageString(total));
  setCurrentValue(total * 100.0f);
}

void VKMStatusbarOverviewView::updateGaugeColor() {
  const QVariantMap data = modelData();
  QColor red = tv::systemColors::red();
  red.setAlphaF(0.8f);
  auto apply = [this, &red](bool above) { setInnerColor(above ? red : QColor()); };
  const qint64 mode = cpudisplayedcoretype_.load();
  if (mode == 0) {
    apply(fraction(data, QStringLiteral("userCPU")) + fraction(data, QStringLiteral("systemCPU")) > 0.7f);
  } else if (mode == 1 && hasEfficiencyCluster_) {
    apply(fraction(data, QStringLiteral("CPUsEfficiency")) > 0.7f ||
          fraction(data, QStringLiteral("CPUsPeformance")) > 0.7f);
  } else if (mode == 1 || mode == 2) {
    // One ring for every core: each core in turn sets or clears the colour,
    // so the last one examined decides.
    const bool physical = mode == 1;
    const qint64 n = physical ? numberOfPhysicalCores_ : numberOfLogicalCores_;
    for (qint64 i = 0; i < n; ++i)
      apply(fraction(data, indexed(physical ? "userCPUPhy" : "userCPUAll", i)) +
                fraction(data, indexed(physical ? "systemCPUPhy" : "systemCPUAll", i)) >
            0.7f);
  }
}
