#pragma once
// One device row of the Bluetooth panels, 22 high: the device glyph (14 x 14
// at 7, alpha 0.7), the name (170 wide, cut in the middle), and on the right
// a 150-wide part with the percentage and a small battery glyph. A click
// connects or disconnects the device (a spinner shows meanwhile); the
// internal battery's row ignores clicks.
#include "common/kit/VKMColor.h"
#include "common/modules/VKMGenericStatusbarCompactExpandedView.h"
#include "modules/bluetooth/VKMBatteryBarBT.h"
#include "platform/gui/Image.h"
#include "platform/gui/TextField.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QPointer>

class VKMBTConnectionToggle;
class VKMBTSpinner;

// The row's glyph: an image drawn proportionally into the view.
class VKMBTUnitGlyphView : public tv::View {
  Q_OBJECT
 public:
  using tv::View::View;
  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  tv::Image image_;
};

class VKMBTUnitView : public tv::View {
  Q_OBJECT
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
 public:
  static constexpr double kHeight = 22.0;
  static constexpr double kRightWidth = 150.0;

  // initWithColorObject:
  explicit VKMBTUnitView(VKMColor* colorObject = nullptr, double width = VKMGenericStatusbarCompactExpandedView::kPanelWidth, QWidget* parent = nullptr);
  ~VKMBTUnitView() override;

  QString deviceName;
  QString deviceAddress;
  QString deviceUUID;
  float batteryLeftPerc = -1, batteryRightPerc = -1, batteryCasePerc = -1;
  QPointer<QObject> delegate;

  qint64 iconIdentifier() const { return iconIdentifier_; }
  // A new type drops the cached glyph.
  void setIconIdentifier(qint64 type);
  float batteryPerc() const { return batteryPerc_; }
  // Exactly -1 hides the right-hand part.
  void setBatteryPerc(float value);
  bool isConnected() const { return isConnected_; }
  void setIsConnected(bool connected);
  QColor iconColor() const { return iconColor_; }
  void setIconColor(const QColor& color);

  void updateView();
  void updateTooltip();
  static QString tooltipFor(float level, float left, float right, float caseLevel, const QObject* locOwner);

  VKMBTConnectionToggle* toggle() const { return toggle_; }
  bool isBusy() const;
  void showBusy(bool busy);

  tv::TextField* titleField() const { return title_; }
  tv::TextField* percentageField() const { return percentage_; }
  VKMBatteryBarBT* batteryBar() const { return battery_; }
  tv::View* rightContainer() const { return right_; }
  VKMBTUnitGlyphView* glyphView() const { return glyph_; }
  VKMBTSpinner* spinner() const { return spinner_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showTitle();

  QPointer<VKMColor> colorObject_;
  VKMBTUnitGlyphView* glyph_ = nullptr;
  tv::TextField* title_ = nullptr;
  tv::View* right_ = nullptr;
  VKMBatteryBarBT* battery_ = nullptr;
  tv::TextField* percentage_ = nullptr;
  VKMBTSpinner* spinner_ = nullptr;
  VKMBTConnectionToggle* toggle_ = nullptr;
  qint64 iconIdentifier_ = -1;
  tv::Image cachedGlyph_;
  float batteryPerc_ = -1;
  bool isConnected_ = false;
  QColor iconColor_;
  QString shownName_;
};
