#pragma once
// The base of a menu-bar view made of a value text, the module's three-letter
// name and one gauge (the GPU and memory modules, the sensor views): its
// outlets, the colour property the colour object drives (a new colour
// recolours the gauge through updateGaugeColor), the sub-items that show
// the parts and the two ways the modules lay them out.
#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/VKMMenuBarText.h"
#include "common/kit/VKMModuleNameStatusBarView.h"
#include "common/modules/VKMGenericStatusbarview.h"

#include <QPointer>
#include <optional>

class VKMGaugeStatusbarview : public VKMGenericStatusbarview {
  Q_OBJECT
  Q_PROPERTY(QColor dummyColor READ dummyColor WRITE setDummyColor)
 public:
  // The sub-items mask's bits, the same in every such module.
  static constexpr qint64 kSubItemText = 1;
  static constexpr qint64 kSubItemGauge = 2;
  static constexpr qint64 kSubItemName = 4;

  explicit VKMGaugeStatusbarview(QWidget* parent = nullptr);
  QSize sizeHint() const override { return size(); }

  // Outlets.
  VKMColor* colorObject() const { return colorObject_; }
  void setColorObject(VKMColor* o) { colorObject_ = o; }
  VKMGaugeview* gaugeView() const { return gaugeView_; }
  void setGaugeView(VKMGaugeview* v) { gaugeView_ = v; }
  VKMMenuBarText* percentageLabel() const { return percentageLabel_; }
  virtual void setPercentageLabel(VKMMenuBarText* v) { percentageLabel_ = v; }
  VKMModuleNameStatusBarView* label3LettersContainer() const { return label3LettersContainer_; }
  void setLabel3LettersContainer(VKMModuleNameStatusBarView* v) { label3LettersContainer_ = v; }

  QColor dummyColor() const { return dummyColor_; }
  void setDummyColor(const QColor& color);
  // The text and name in the label colour, the gauge in the module's colour.
  virtual void updateGaugeColor() = 0;

 protected:
  // From awakeFromNib: no padding, the colours bound (the name shown as
  // `nameKey`) and the gauge a pie until the settings say otherwise.
  void awakeParts(const QString& nameKey);
  // Shows the text, the name and the gauge by their bits in `mask`.
  void showParts(qint64 mask);
  // The gauge shows a percentage; without a reading it stays empty.
  void showGaugeReading(std::optional<double> percent);
  // Text, name, gauge, the gauge 1 point clear on both sides.
  void layOutPartsWithGaps(qint64 mask);
  // Text, name, gauge, the gauge against the name and the right edge; the
  // hidden text keeps its place at the start.
  void layOutPartsGaugeAgainstName(qint64 mask);
  void paintEvent(QPaintEvent* event) override;

  double paddingLeft_ = 0;
  double paddingRight_ = 0;

 private:
  QPointer<VKMColor> colorObject_;
  QPointer<VKMGaugeview> gaugeView_;
  QPointer<VKMMenuBarText> percentageLabel_;
  QPointer<VKMModuleNameStatusBarView> label3LettersContainer_;
  QColor dummyColor_;
};
