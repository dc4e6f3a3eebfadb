#pragma once
// One device in the Bluetooth menu-bar strip, 22 points high; from the left:
// 2, the percentage text, 2, the glyph (18), 1, a bar gauge (6, or 0 when
// hidden). The strip sets its properties from the device record and calls
// updateView on every refresh; unchanged values ask for no layout and no
// repaint. A plain click connects or disconnects the device (a spinner shows
// meanwhile); Control and Shift clicks, and every click while the menu-bar
// connection is turned off, go on to the strip.
#include "platform/gui/View.h"

#include <QColor>
#include <QPointer>

#include "common/kit/VKMGaugeview.h"

#include "common/kit/VKMColor.h"
#include "modules/bluetooth/VKMBTMenubarText.h"
#include "modules/bluetooth/VKMBlueToothDeviceIconView.h"

class VKMBTConnectionToggle;
class VKMBTSpinner;

class VKMBlueToothDeviceView : public tv::View {
  Q_OBJECT
 public:
  static constexpr double kHeight = 22.0;
  static constexpr double kGlyphWidth = 18.0;
  static constexpr double kGaugeWidth = 6.0;

  // initWithColorObject:
  explicit VKMBlueToothDeviceView(VKMColor* colorObject = nullptr, QWidget* parent = nullptr);
  ~VKMBlueToothDeviceView() override;

  QString deviceAddress;
  QString devicename;
  float batteryLevel = -1;
  float batteryLevelLeft = -1, batteryLevelRight = -1, batteryLevelCase = -1;
  bool isShowBatteryLevel = false;
  qint64 batteryLevelType = 0;
  bool disableconnectionbyclick = false;

  qint64 iconIdentifier() const { return iconIdentifier_; }
  void setIconIdentifier(qint64 type);
  bool isConnected() const { return isConnected_; }
  // Alpha 1.0 when connected, 0.3 when not.
  void setIsConnected(bool connected);
  QColor btIconColor() const { return btIconColor_; }
  void setBtIconColor(const QColor& color);
  VKMColor* colorObject() const { return colorObject_; }

  // Brings the parts in line with the properties. True when the item's width
  // changed (the strip then lays its items out again).
  bool updateView();
  void updateTooltip();
  // Unbinds the gauge and stops observing; the strip calls it before dropping the item.
  void cleanHouse();
  static QString floatToPercentageString(float value);
  // The tooltip for the levels (the name line first when there is a name).
  static QString tooltipFor(const QString& name, float level, float left, float right, float caseLevel,
                            const QObject* locOwner);

  void toggleIOBlueToothDeviceWithAddress(const QString& address);
  VKMBTConnectionToggle* toggle() const { return toggle_; }
  bool isBusy() const;
  // Busy state: content faded out, spinner turning.
  void showBusy(bool busy);

  bool isGaugeShown() const { return gaugeShown_; }
  bool isTextShown() const { return textShown_; }
  VKMBlueToothDeviceIconView* iconView() const { return iconView_; }
  VKMGaugeview* gaugeView() const { return gauge_; }
  VKMBTMenubarText* textView() const { return text_; }
  VKMBTSpinner* spinner() const { return spinner_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Places the parts from the left and sets the item's width; true when it changed.
  bool layoutParts();

  QPointer<VKMColor> colorObject_;
  QPointer<VKMBlueToothDeviceIconView> iconView_;
  QPointer<VKMGaugeview> gauge_;
  QPointer<VKMBTMenubarText> text_;
  VKMBTSpinner* spinner_ = nullptr;
  VKMBTConnectionToggle* toggle_ = nullptr;
  qint64 iconIdentifier_ = -1;
  bool isConnected_ = false;
  bool connectedSet_ = false;
  QColor btIconColor_;
  bool gaugeShown_ = false, textShown_ = false;
  double gaugeWidth_ = 0;
  QString tooltipPending_;
};
