/*
 * Shows five lines of CPU figures taken from the model. buildContent makes the labels and
 * awakeFromNib subscribes to the cores setting. updateView drops refreshes while the window is off
 * screen; otherwise updateFields queues a block on the main queue that rewrites the labels whose
 * text changed. The cores mode and core information are kept but do not affect these figures.
 */
#include "modules/cpu/VKMStatusbarMiniView.h"

#include "modules/cpu/VKMCPUKeys.h"
#include "modules/cpu/VKMCPUPanelSupport.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/View.h"

VKMStatusbarMiniView::VKMStatusbarMiniView(QWidget* parent) : VKMGenericStatusbarCompactExpandedView(parent) {
  resize(160, 100);
}

// The observer's callback captures this, so it must be removed before the view goes.
VKMStatusbarMiniView::~VKMStatusbarMiniView() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMStatusbarMiniView::buildContent(VKMColor* colors) {
  colorObject = colors;
  // The array order sets the position: the labels get offsets 78, 60, 42, 24 and 6 in turn.
  tv::TextField** labels[] = {&userCPULabel, &systemCPULabel, &idleCPULabel, &uptimeCPULabel, &loadCPULabel};
  for (int i = 0; i < 5; ++i)
    *labels[i] = cpu::makeLabel(this, QRectF(6, 100 - 18.0 * (i + 1) - 4, 148, 18), colors, true, Qt::AlignLeft);
}

void VKMStatusbarMiniView::awakeFromNib() { registerNotification(); }

void VKMStatusbarMiniView::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, cpu::kCoresDisplayed, [this](const tv::Notification& n) { menuBarCoresDisplayedDidChange(n); });
}

void VKMStatusbarMiniView::menuBarCoresDisplayedDidChange(const tv::Notification& n) {
  cpudisplayedcoretype_.store(n.object.toLongLong());
}

void VKMStatusbarMiniView::setCpuCoresInformation(const QVariantMap& info) {
  cores_.setInformation(info);
}

QString VKMStatusbarMiniView::floatToPercentageString(float f) const { return cpu::percentText(f, 1); }

QString VKMStatusbarMiniView::componentToTimeString(const QVariant& c) const {
  return cpu::upTimeText(c, [this](const QString& key) { return VKMLoc(key); });
}

void VKMStatusbarMiniView::updateView() {
  if (tv::View::isWindowOnScreen(this)) updateFields();
}

void VKMStatusbarMiniView::updateFields() {
  // The block may run after the view is deleted, so it holds a guarded pointer and checks it
  // first.
  QPointer<VKMStatusbarMiniView> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self) return;
    // Read inside the block, so the labels show the data as it is when the block runs, not when it
    // was queued.
    const QVariantMap data = self->modelData();
    auto set = [](tv::TextField* label, const QString& text) {
      if (label && label->stringValue() != text) label->setStringValue(text);
    };
    set(self->userCPULabel, self->floatToPercentageString(data.value(QStringLiteral("userCPU")).toFloat()));
    set(self->systemCPULabel, self->floatToPercentageString(data.value(QStringLiteral("systemCPU")).toFloat()));
    set(self->idleCPULabel, self->floatToPercentageString(data.value(QStringLiteral("idleCPU")).toFloat()));
    set(self->uptimeCPULabel, self->componentToTimeString(data.value(QStringLiteral("upTime"))));
    set(self->loadCPULabel, QStringLiteral("%1 %2 %3")
                                .arg(cpu::loadText(data.value(QStringLiteral("loadAverage0")).toFloat()),
                                     cpu::loadText(data.value(QStringLiteral("loadAverage1")).toFloat()),
                                     cpu::loadText(data.value(QStringLiteral("loadAverage2")).toFloat())));
  });
}
