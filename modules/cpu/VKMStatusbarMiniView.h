/*
 * Declares a text view of the CPU figures that also follows the cores setting. buildContent has to
 * run before an update can show anything, and awakeFromNib before the setting is heard.
 */
#pragma once
// The widget's mini view: user, system and idle shares, uptime and the three
// load averages on one line.
#include "common/kit/VKMColor.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/cpu/VKMCPUCores.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/TextField.h"

#include <QPointer>
#include <atomic>

class VKMStatusbarMiniView : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  explicit VKMStatusbarMiniView(QWidget* parent = nullptr);
  ~VKMStatusbarMiniView() override;

  void buildContent(VKMColor* colors);
  void awakeFromNib() override;
  void registerNotification();
  void menuBarCoresDisplayedDidChange(const tv::Notification& n);
  void setCpuCoresInformation(const QVariantMap& info);
  void updateView() override;
  // Queues the work and returns, so the labels change later; it does not test visibility itself.
  void updateFields();
  QString floatToPercentageString(float fraction) const;
  QString componentToTimeString(const QVariant& components) const;
  qint64 cpudisplayedcoretype() const { return cpudisplayedcoretype_.load(); }

  // Null until buildContent sets them; updateFields skips a null label.
  tv::TextField *userCPULabel = nullptr, *systemCPULabel = nullptr, *idleCPULabel = nullptr,
                *uptimeCPULabel = nullptr, *loadCPULabel = nullptr;
  QPointer<VKMColor> colorObject;

 private:
  // Atomic, so the notification handler and a reader may be on different threads.
  std::atomic<qint64> cpudisplayedcoretype_{0};
  VKMCPUCores cores_;
};
