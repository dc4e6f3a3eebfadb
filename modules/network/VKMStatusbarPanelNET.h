#pragma once
// What the network module's two panels share: the interface pop-up and its
// label at the top, one row per figure (public and local address, then, in
// the stand-alone panel, mask, router, hardware address and DNS servers, then
// the rates and totals) and the optional two-series history graph below. The
// rows keep `labelBottomConstraint` points from the bottom: 45 with the graph,
// else 6 (combined window) or 12 (stand-alone); the panel's height follows.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGraph.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/PopUpButton.h"
#include "platform/gui/PopUpMenu.h"
#include "platform/gui/TextField.h"

#include <QList>
#include <QPointer>
#include <QString>

class VKMStatusbarPanelNET : public VKMGenericStatusbarCompactExpandedView {
  Q_OBJECT
 public:
  static constexpr double kWidth = kPanelWidth;
  static constexpr double kRowHeight = 17;
  static constexpr double kTopHeight = 30;
  static constexpr double kGraphShownBottom = 45;

  VKMStatusbarPanelNET(bool expanded, QWidget* parent = nullptr);
  ~VKMStatusbarPanelNET() override;

  // The nib's content: the rows, the pop-up and the graph drawing `history`.
  void buildContent(VKMColor* colors, VKMGraphDataSource* history);

  void awakeFromNib() override;
  void registerNotification();
  void updateView() override;
  // The figures go; the interface pop-up keeps its choice.
  void clearView() override;
  void updateFields();
  void showGraphDidChanged(const tv::Notification& n);
  void menuBarGaugeDidChange(const tv::Notification& n);
  void menuBarUnitTrafficDidChange(const tv::Notification& n);
  Q_INVOKABLE void actionChangeTitle(QObject* sender = nullptr);
  Q_INVOKABLE void setSelectedInterface(const QString& name);
  QString selectedInterface() const { return selectedInterface_; }

  bool isExpanded() const { return expanded_; }
  bool isNETGraphShown() const { return isNETGraphShown_; }
  bool isUsingBits() const { return isUsingBits_; }
  double labelBottomConstraint() const { return labelBottomConstraint_; }
  // The bottom distance without the graph: 6 or 12.
  double hiddenGraphBottom() const { return expanded_ ? 12 : 6; }

  // Outlets.
  QPointer<VKMColor> colorObject;
  QPointer<tv::TextField> publicIPLabel, localIPLabel, downLabel, upLabel, totalDownLabel, totalUpLabel;
  QPointer<tv::TextField> submaskValue, routerValue, macaddressValue, dns1Value, dns2Value;
  QPointer<tv::TextField> interfaceLabel;
  QPointer<tv::PopUpButton> interfacePopUpButton;
  QPointer<VKMGraph> netGraph;

 protected:
  // On screen: the figures of the sample it holds, at once.
  void showEvent(QShowEvent* event) override;

 private:
  tv::TextField* addRow(const char* caption, VKMColor* colors);
  // Places the rows from the bottom distance and sets the panel's height.
  void layoutRows();
  // The record when it was read for the choice shown, else nothing.
  QVariantMap shownRecord() const;

  bool expanded_;
  bool isNETGraphShown_ = false;
  bool isUsingBits_ = false;
  double labelBottomConstraint_ = 6;
  QString selectedInterface_;
  QList<QPointer<tv::TextField>> captions_, values_;  // top row first
};
