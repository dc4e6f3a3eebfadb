#pragma once
// The battery glyph of the menu-bar item. VKMBatteryIcon turns the module's
// data, the orientation and the icon colour into one image, kept until the
// state, the charge-bar length, its frame, the orientation or the colour
// changes; each answer says whether the image is new. VKMBatteryIconView
// draws that image stretched into its bounds and recolours it with the
// menu-bar label colour (VKLevel1), keeping each pixel's coverage.
#include "common/modules/VKMModelDataSlot.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

class VKMBatteryIcon : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap modelData READ modelData WRITE setModelData)
 public:
  // The glyph and whether this call built it (1) or handed back the last one (0).
  struct Answer {
    tv::Image image;
    int dichange = 0;
  };
  enum State : qint64 { Stale = -1, PluggedAndCharged = 0, Normal = 1, Low = 2, Charging = 3 };

  // Builds the eighteen part images.
  VKMBatteryIcon();

  qint64 batteryStyle() const { return batteryStyle_; }
  void setBatteryStyle(qint64 style);
  QColor batteryColor() const { return batteryColor_; }
  void setBatteryColor(const QColor& color);
  QVariantMap modelData() const { return modelData_.get(); }
  void setModelData(const QVariantMap& data) { modelData_.set(data); }

  Answer image();
  Answer imageHorizontal();
  Answer imageVertical();
  float lengthForCurrentCapacity() const;
  float lengthForVerticalCurrentCapacity() const;
  // The factor of the horizontal charge-bar length.
  static constexpr float kBsCoeff = 1.18f;
  // The charge-bar lengths for a charge in percent, in units of the doubled bitmap.
  static float horizontalLength(qint64 charge);
  static float verticalLength(qint64 charge);
  // The glyph's state for the module's data.
  static State stateFor(const QVariantMap& data);

  qint64 iconStatus() const { return iconStatus_; }
  QRectF oldGlyphRect() const { return oldGlyphRect_; }

 private:
  Answer build(bool vertical, float length, const QRectF& frame);

  qint64 batteryStyle_ = 0;
  QColor batteryColor_ = Qt::black;
  VKMModelDataSlot modelData_;
  tv::Image batteryChargedAndPlugged_, batteryCharging_, batteryEmpty_;
  tv::Image batteryLevelCapBL_, batteryLevelCapBM_, batteryLevelCapBR_;
  tv::Image batteryLevelCapRL_, batteryLevelCapRM_, batteryLevelCapRR_;
  tv::Image batteryVerticalChargedAndPlugged_, batteryVerticalCharging_, batteryVerticalEmpty_;
  tv::Image batteryVerticalCapBT_, batteryVerticalCapBM_, batteryVerticalCapBB_;
  tv::Image batteryVerticalCapRT_, batteryVerticalCapRM_, batteryVerticalCapRB_;
  Answer image_;
  qint64 iconStatus_ = Stale;
  float previousLength_ = 0;
  QRectF oldGlyphRect_;
};

class VKMBatteryIconView : public tv::View {
  Q_OBJECT
 public:
  explicit VKMBatteryIconView(QWidget* parent = nullptr) : tv::View(parent) {}
  explicit VKMBatteryIconView(const QRectF& frame, QWidget* parent = nullptr) : tv::View(frame, parent) {}

  tv::Image image() const { return image_; }
  void setImage(const tv::Image& image);
  bool isPostBS() const { return isPostBS_; }
  void setIsPostBS(bool v) { isPostBS_ = v; }
  // Where the image is drawn: its aspect kept at the bounds' width less 4,
  // centred, whole-point edges, 2 wider and 1 higher; empty for an empty image.
  QRectF imageRect() const;

 protected:
  void drawRect(tv::Painter& painter, const QRectF& dirtyRect) override;

 private:
  tv::Image image_;
  bool isPostBS_ = false;
  QImage layer_;
};
