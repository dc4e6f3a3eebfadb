#pragma once
// The network module's view controller: it owns the views and the settings
// pane's controls, stores each setting in the module's dictionary and
// announces it, filters low traffic out of each record when asked to, feeds
// the panels' two-series history and redraws the views on each refresh. It is
// the panels' delegate: the interface chosen in their pop-up becomes its
// `selectedInterface`, which the module controller binds to the model.
#include "common/kit/KPColorGridView.h"
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMGraphArrays.h"
#include "common/modules/VKMGenericViewController.h"
#include "modules/network/VKMButtonNET.h"
#include "modules/network/VKMMatrixNET.h"
#include "modules/network/VKMPopUpButtonNET.h"
#include "platform/core/NotificationCenter.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <atomic>

class VKMViewsControllerNET : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(
      QString selectedInterface READ selectedInterface WRITE setSelectedInterface NOTIFY selectedInterfaceChanged)
 public:
  // Rates below this many bytes per second count as none with the option on.
  static constexpr double kLowTraffic = 1024.0;

  VKMViewsControllerNET() = default;
  ~VKMViewsControllerNET() override;

  void awakeFromNib() override;
  void registerNotification() override;
  void loadPreferences() override;
  void updateViews() override;
  // Zeroes low rates in the dictionary it passes on (the published one stays
  // as it is), then the base setter.
  void setModelData(const QVariantMap& modelData) override;

  void VKMTodaySettingsDidChangedReceived(const tv::Notification& n);
  void colorWellActionSetup();
  // The control's value (a matrix's selected tag, a pop-up's, a button's
  // state); announces it for the shape, the graph and the colour mode.
  Q_INVOKABLE qint64 selectedMattrixButtonState(QObject* control);
  // The same; announces it for the graph type and the unit.
  Q_INVOKABLE qint64 preferenceChanged(QObject* control);
  // The parts' bit set the controls give (bit 8 unless the shape is 3),
  // announced and returned.
  Q_INVOKABLE qint64 selectSubItemsDisplayed(QObject* sender = nullptr);
  // Announces the well's colour and returns its stored form; empty without one.
  Q_INVOKABLE QByteArray changeColorForArrow(QObject* well);

  // Actions of the settings pane.
  Q_INVOKABLE void actionSelectBarDisplay(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShapeStyle(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowLabel3Letters(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGauge(QObject* sender = nullptr);
  Q_INVOKABLE void actionMatrixButtonMenuBarText(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectShowGraph(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectGaugeType(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectUnitTraffic(QObject* sender = nullptr);
  Q_INVOKABLE void actionSelectNotShowLowTraffic(QObject* sender = nullptr);
  Q_INVOKABLE void actionChangeColorWellValue(QObject* well);

  QString selectedInterface() const { return selectedInterface_; }
  // The panels call it as their delegate.
  Q_INVOKABLE void setSelectedInterface(const QString& name);
  bool btnNotShowLowTrafficState() const { return btnNotShowLowTrafficState_.load(); }

  // Outlets.
  QPointer<VKMMatrixNET> showDisplayButton;
  QPointer<VKMPopUpButtonNET> popUpStyle;
  QPointer<VKMButtonNET> btnNotShowLowTraffic;
  QPointer<KPColorWell> kpColorWellIncoming;
  QPointer<KPColorWell> kpColorWellOutgoing;
  QPointer<VKMMatrixNET> showDisplayTextButton;
  QPointer<VKMButtonNET> showGauge;
  QPointer<VKMButtonNET> showModuleName;
  QPointer<VKMButtonNET> btnShowGraph;
  QPointer<VKMPopUpButtonNET> popupGaugeType;
  QPointer<VKMPopUpButtonNET> popupUnitTraffic;
  QPointer<VKMGraphArrays> grapharrayobj;

  static QColor defaultDownColor();
  static QColor defaultUpColor();

 Q_SIGNALS:
  void selectedInterfaceChanged(const QString& name);

 private:
  QString selectedInterface_;
  std::atomic<bool> btnNotShowLowTrafficState_{false};
};
