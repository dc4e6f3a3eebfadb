// The battery module's sheets: its settings pane as the nib builds it (with
// the defaults of a fresh install loaded), the eighteen part images of the
// glyph, and the glyph in its four states in both orientations.
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMBatteryIcon.h"
#include "modules/battery/VKMBatteryImagesPathsBS.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/gui/Painter.h"

#include <QApplication>
#include <QWidget>
#include <functional>
#include <vector>

namespace {

// Images in a row, each at its point size, on a light background.
class Row : public tv::View {
 public:
  explicit Row(std::vector<tv::Image> images) : images_(std::move(images)) {
    double w = 8;
    for (const tv::Image& i : images_) w += i.size().width() + 8;
    setFrame(QRectF(0, 0, w, 36));
  }

 protected:
  void drawRect(tv::Painter& p, const QRectF&) override {
    p.fillRect(bounds(), QColor(246, 246, 246));
    double x = 8;
    for (const tv::Image& i : images_) {
      const QSizeF s = i.size();
      p.drawImage(i.bitmap(p.pixelScale()), QRectF(x, (36 - s.height()) / 2, s.width(), s.height()));
      x += s.width() + 8;
    }
  }

 private:
  std::vector<tv::Image> images_;
};

}  // namespace

void renderBattery(const std::function<void(QWidget*, const QString&)>& save) {
  VKMModuleControllerBATTERY module;
  module.init();
  module.bundleIdentifier = bat::kModuleId;
  module.initMainApp();
  module.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  if (QWidget* pane = module.preferencesModuleView()) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    save(pane, QStringLiteral("battery-settings"));
  }

  std::vector<tv::Image> parts;
  for (int index = 0; index < 18; ++index) parts.push_back(VKMBatteryImagesPathsBS::iconImageForBezierPath(index));
  Row partsRow(parts);
  save(&partsRow, QStringLiteral("battery-glyph-parts"));

  const QVariantMap states[] = {
      {{bat::kExternalConnected, true}, {bat::kTimeToFull, 0}, {bat::kCurrentCapacity2, 100}},
      {{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 85}},
      {{bat::kExternalConnected, false}, {bat::kCurrentCapacity2, 12}},
      {{bat::kExternalConnected, true}, {bat::kTimeToFull, 40}, {bat::kCurrentCapacity2, 60}},
  };
  for (qint64 style : {0, 1}) {
    VKMBatteryIcon icon;
    icon.setBatteryColor(Qt::black);
    icon.setBatteryStyle(style);
    std::vector<tv::Image> glyphs;
    for (const QVariantMap& data : states) {
      icon.setModelData(data);
      glyphs.push_back(icon.image().image);
    }
    Row row(glyphs);
    save(&row, style == 0 ? QStringLiteral("battery-glyph-horizontal") : QStringLiteral("battery-glyph-vertical"));
  }
}
