#pragma once
// The device list of the Bluetooth panels: one row per device whose record is
// not hidden from the window, the computer's own battery first and then by
// address, stacked without gaps inside a scroll view as tall as its rows.
// Without a Bluetooth adapter a line above the rows says so.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMCombinedScrollView.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/bluetooth/VKMBTUnitView.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class VKMBTCombinedView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(qint64 windowBackgroundStyle READ windowBackgroundStyle WRITE setWindowBackgroundStyle)
 public:
  static constexpr double kWidth = VKMGenericStatusbarCompactExpandedView::kPanelWidth;

  explicit VKMBTCombinedView(QWidget* parent = nullptr);
  ~VKMBTCombinedView() override;

  // The scroll view around the list, inside `panel`.
  void buildContent(QWidget* panel, VKMColor* colors);
  // Binds the scroller's style and observes the settings' notification.
  void awakeFromNib();

  void setModelData(const QVariantMap& data) { modelData_ = data; }
  QVariantMap modelData() const { return modelData_; }
  void updateCombinedView();
  void addView(VKMBTUnitView* row, const QString& address);
  void removeBundleIdentifier(const QString& address);
  void reOrderViews();
  QStringList activeViewsOrder() const;
  void resizeModuleView();
  qint64 windowBackgroundStyle() const { return windowBackgroundStyle_; }
  void setWindowBackgroundStyle(qint64 style);
  void updateScrollStyle(qint64 style);

  VKMBTUnitView* rowFor(const QString& address) const { return combinedWindowViews_.value(address); }
  int rowCount() const { return int(combinedWindowViews_.size()); }
  VKMCombinedScrollView* scrollview() const { return scrollview_; }
  double scrollViewHeight() const { return scrollViewHeight_; }
  double labelBottom() const { return labelBottom_; }
  // The panel's height: the rows, the room below them and the no-adapter line.
  double contentHeight() const { return scrollViewHeight_ + labelBottom_ + messageHeight(); }
  // The line saying that there is no adapter; shown while the data says so.
  tv::TextField* noAdapterLabel() const { return noAdapterLabel_; }
  bool isNoAdapterShown() const { return noAdapter_; }

  QPointer<VKMColor> colorObject;

 Q_SIGNALS:
  void contentHeightChanged();

 private:
  QVariantMap modelData_;
  QMap<QString, VKMBTUnitView*> combinedWindowViews_;
  QStringList viewOrderArray_;  // most recently added first
  QPointer<VKMCombinedScrollView> scrollview_;
  qint64 windowBackgroundStyle_ = 0;
  double scrollViewHeight_ = 0;
  double labelBottom_ = 4;
  QPointer<tv::TextField> noAdapterLabel_;
  bool noAdapter_ = false;
  double messageHeight() const;
};
