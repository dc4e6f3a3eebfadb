#pragma once
// The list of the disk panels: one row per volume of modelData's "disks",
// keyed by the record's device in the order rows were first added, inside a
// scroll area showing at most maxDisks rows, above an optional graph of what
// all drives wrote and read between activity samples.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCombinedScrollView.h"
#include "common/kit/VKMGraph.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/disk/VKMDisksUnitView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/View.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class VKMDisksCombinedView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 windowBackgroundStyle READ windowBackgroundStyle WRITE setWindowBackgroundStyle)
 public:
  static constexpr double kWidth = VKMGenericStatusbarCompactExpandedView::kPanelWidth;
  static constexpr double kGraphHeight = 32;

  explicit VKMDisksCombinedView(QWidget* parent = nullptr);
  ~VKMDisksCombinedView() override;

  // The scroll area around the list and the graph below it, inside `panel`.
  void buildContent(QWidget* panel, VKMColor* colors, VKMGraphArrays* history);
  Q_INVOKABLE void awakeFromNib();

  void setModelData(const QVariantMap& data) { modelData_ = data; }
  QVariantMap modelData() const { return modelData_; }
  void updateCombinedView();
  // The activity sampler's dictionary, every 0.3 s while the window shows.
  Q_INVOKABLE void updateIndicatorStatus(const QVariant& disks);
  Q_INVOKABLE qint64 numberOfPartitionForVolume(const QString& devicePath) const;
  void activityDataTypeDidChange(qint64 type);
  void resizeModuleView();
  void reOrderViews();
  void addView(VKMDisksUnitView* row, const QString& key);
  void removeBundleIdentifier(const QString& key);
  void updateViewGraph();

  void setUpArrowColor(const QColor& c);
  void setDownArrowColor(const QColor& c);
  void setIsUsingColoredUPArrow(int mode);
  void setIsUsingColoredDOWNArrow(int mode);
  void setIndicatorShape(int shape);
  // The scroller's knob: dark in a light window (style 0), light in a dark one.
  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  void setWindowBackgroundStyle(qint64 style);

  // The panel's height for what it shows: the rows within the limit, and the
  // room below them (the graph's when it is shown).
  double contentHeight() const;
  qint64 maxDisks() const { return maxDisks_; }
  bool isDISKGraphShown() const { return isDISKGraphShown_; }
  QStringList rowOrder() const;
  VKMDisksUnitView* rowFor(const QString& key) const { return combinedWindowViews_.value(key); }
  VKMCombinedScrollView* scrollview() const { return scrollview_; }
  VKMGraphArrays* grapharrayobj() const { return grapharrayobj_; }
  double scrollViewHeight() const { return scrollViewHeight_; }
  double labelBottom() const { return labelBottom_; }

  QPointer<VKMColor> colorObject;

 Q_SIGNALS:
  void contentHeightChanged();

 private:
  void eachRow(const std::function<void(VKMDisksUnitView*)>& fn);

  QVariantMap modelData_;
  QHash<QString, QPointer<VKMDisksUnitView>> combinedWindowViews_;
  QStringList viewOrderArray_;  // most recently added first
  QPointer<VKMCombinedScrollView> scrollview_;
  QPointer<VKMGraph> netGraph_;
  QPointer<VKMGraphArrays> grapharrayobj_;
  qint64 maxDisks_ = 0;
  bool isEjectAllInOneClick_ = false;
  bool isDISKGraphShown_ = false;
  qint64 activityDataType_ = 0;
  float valueForGraph1_ = 0;
  float valueForGraph2_ = 0;
  bool isClearingGraphArray_ = false;
  QColor upArrowColor_, downArrowColor_;
  int isUsingColoredUPArrow_ = 0;
  int isUsingColoredDOWNArrow_ = 0;
  int indicatorShape_ = 0;
  double scrollViewHeight_ = 0;
  double labelBottom_ = 4;
  qint64 windowBackgroundStyle_ = 0;
};
