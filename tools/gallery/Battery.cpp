// The battery module's sheets: its settings pane as the nib builds it (with
// the defaults of a fresh install loaded), the eighteen part images of the
// glyph, the glyph in its four states in both orientations, and the two
// panels filled from a sample battery.
#include "common/modules/VKMPreferencesForModules.h"
#include "modules/battery/VKMBATTERYKeys.h"
#include "modules/battery/VKMBatteryIcon.h"
#include "modules/battery/VKMBatteryImagesPathsBS.h"
#include "modules/battery/VKMModuleControllerBATTERY.h"
#include "modules/battery/VKMStatusbarCompactviewBATTERY.h"
#include "modules/battery/VKMStatusbarExpandedviewBATTERY.h"
#include "modules/battery/VKMViewsControllerBATTERY.h"
#include "platform/gui/Painter.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

namespace {

// Images in a row, each at its point size, on a light background.
class Row : public tv::View {
 public:
  // Adds up the same steps drawRect takes: a margin of 8, then each width plus 8. Images 18 and 30
  // points wide give 8 + 26 + 38 = 72. Change the gap in both places or the last image is cut off
  // or followed by a wider margin.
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
      // The bitmap is requested at the painter's pixel scale but placed in points, so a 2x sheet
      // gets a 2x bitmap at the same layout size. Images are centred in the fixed height of 36:
      // one 22 points high starts at y = 7.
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
  // The preferences are in place before the pane is asked for. The model is not updated here; the
  // panels further down get the sample data instead.
  module.setVkmPreferencesDefault(VKMPreferencesForModules::standardUserDefaults());
  // Without a pane this one sheet is left out and the others are still rendered.
  if (QWidget* pane = module.preferencesModuleView()) {
    // Several rounds, so that events posted while one round is handled also get their turn before
    // the picture is taken.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    save(pane, QStringLiteral("battery-settings"));
  }

  // The panels on a dark window background (the offscreen appearance), with a day of charge history.
  VKMViewsControllerBATTERY* views = module.viewsController();
  // Feeds the history oldest value first, falling from 100 to 27.5 in steps of 2.5.
  for (int i = 0; i < 30; ++i) views->grapharrayobj->addNewValue(float(100 - i * 2.5));
  // The figures agree with one another: 4080 of a maximum of 4800 is the 85 percent given as
  // kCurrentCapacity2, and 4800 of the design 5000 is 96 percent. The last charge is set 7500
  // seconds before the moment of the run, so its distance from now stays the same from run to run
  // while the date itself moves.
  const QVariantMap sample{
      {bat::kCurrentCapacity2, 85}, {bat::kExternalConnected, false}, {bat::kTimeToEmpty, 125},
      {bat::kAmperage, -1500}, {bat::kVoltage, 11400}, {bat::kTemperature, 3050}, {bat::kCondition, "Good"},
      {bat::kCycleCount, 123}, {bat::kMaxCapacity, 4800}, {bat::kDesignCapacity, 5000},
      {bat::kCurrentCapacity, 4080}, {bat::kAge, QVariant::fromValue(YRDateComponents{2, 3, 0})},
      {bat::kLastChargeDate, QDateTime::currentDateTime().addSecs(-2 * 3600 - 300)},
      {bat::kTopEnergyProcess,
       QVariantList{QVariantMap{{bat::kEntryName, "firefox-esr"}, {bat::kEntryPid, 0}, {bat::kEntryAvgPowerTime, "12.4"}},
                    QVariantMap{{bat::kEntryName, "Xorg"}, {bat::kEntryPid, 0}, {bat::kEntryAvgPowerTime, "3.1"}},
                    QVariantMap{{bat::kEntryName, "tallyvane"}, {bat::kEntryPid, 0}, {bat::kEntryAvgPowerTime, "0.8"}}}}};
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (VKMGenericStatusbarCompactExpandedView* panel : {views->statusbarcompactview(), views->statusbarExpandedview()}) {
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    backdrop.setPalette(QPalette(QColor(44, 44, 46)));
    backdrop.resize(panel->size());
    panel->setParent(&backdrop);
    panel->move(0, 0);
    // Qt hides a widget when its parent changes, so the panel has to be shown again after
    // setParent.
    panel->show();
    backdrop.show();
    panel->setModelData(sample);
    panel->updateView();
    // The name is chosen by comparing pointers, which relies on the accessor handing back the same
    // panel object as it did for the loop's list.
    save(&backdrop, panel == views->statusbarcompactview() ? QStringLiteral("battery-panel-compact")
                                                           : QStringLiteral("battery-panel-expanded"));
    // The panel must leave the backdrop before the end of this round: a QWidget deletes its
    // children when it is destroyed, which would take the panel away from the views controller
    // that handed it out.
    panel->setParent(nullptr);
  }

  std::vector<tv::Image> parts;
  for (int index = 0; index < 18; ++index) parts.push_back(VKMBatteryImagesPathsBS::iconImageForBezierPath(index));
  Row partsRow(parts);
  save(&partsRow, QStringLiteral("battery-glyph-parts"));

  // The order here is the order from left to right on the sheet: connected with nothing left to
  // charge, on battery at 85, on battery at 12, and connected at 60 with 40 to go.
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
      // One icon object goes through all four states, so its image has to be collected after each
      // change and before the next.
      icon.setModelData(data);
      glyphs.push_back(icon.image().image);
    }
    Row row(glyphs);
    save(&row, style == 0 ? QStringLiteral("battery-glyph-horizontal") : QStringLiteral("battery-glyph-vertical"));
  }
}
