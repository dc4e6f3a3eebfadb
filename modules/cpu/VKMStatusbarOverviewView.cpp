/*
 * Turns the total CPU share into a percentage text, a ring value and a ring colour. Waking names
 * the tile, reads the efficiency cluster and subscribes to the cores setting. updateView checks
 * visibility, then queues text, colour and repaint together on the main queue. The cores mode
 * picks which shares decide the colour, while text and ring value come from the total.
 */
#include "modules/cpu/VKMStatusbarOverviewView.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMCPUPanelSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"

#include <QPointer>

VKMStatusbarOverviewView::VKMStatusbarOverviewView(QWidget* parent) : VKMGenericOverviewView(parent) {}

VKMStatusbarOverviewView::~VKMStatusbarOverviewView() {
  // Ends the subscription, whose callback captures this.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
}

void VKMStatusbarOverviewView::awakeFromNib() {
  VKMGenericOverviewView::awakeFromNib();
  setModuleTrigram(VKMLoc(QStringLiteral("cpu")));
  cores_.readEfficiencyCluster();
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
  cores_.setInformation(info);
}

QString VKMStatusbarOverviewView::floatToPercentageString(float f) const { return cpu::percentText(f, 0); }

void VKMStatusbarOverviewView::updateView() {
  if (!tv::View::isWindowOnScreen(this)) return;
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
  const float total = VKMCPUCores::total(data);
  setStringValue(floatToPercentageString(total));
  // The share is a fraction and the ring takes a percentage: 0.42 gives 42.
  setCurrentValue(total * 100.0f);
}

void VKMStatusbarOverviewView::updateGaugeColor() {
  const QVariantMap data = modelData();
  QColor red = tv::systemColors::red();
  red.setAlphaF(0.8f);
  const qint64 mode = cpudisplayedcoretype_.load();
  const qint64 n = cores_.count(mode);
  // With no cores counted for this mode there is no share to test, so the ring keeps its present
  // colour.
  if (n <= 0) return;
  // The clusters colour the ring when either is above; otherwise one ring for
  // every core, each in turn setting or clearing the colour, so the last one
  // examined decides.
  const bool above = cores_.showsClusters(mode)
                         ? cores_.share(data, mode, 0) > 0.7f || cores_.share(data, mode, 1) > 0.7f
                         : cores_.share(data, mode, n - 1) > 0.7f;
  // With eight cores shown singly, only share 7 counts: at 0.75 the ring turns red, at 0.65 the
  // colour is cleared.
  setInnerColor(above ? red : QColor());
}
