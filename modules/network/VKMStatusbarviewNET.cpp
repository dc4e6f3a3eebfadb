/*
 * Shows the current traffic in the menu bar as arrows, texts and a mini graph, and draws the same
 * figures into a small square image for a tray. Each updateView reads the model's record,
 * refreshes texts and graph, raises the highest rates seen and, in the activity colour modes,
 * derives the arrows' strength from them. Settings arrive as notifications that change the parts
 * directly. The part mask kept in iconsSubItemsGeneral_ decides both the row's layout and whether
 * the tray image has a graph behind its figures.
 */
#include "modules/network/VKMStatusbarviewNET.h"

#include "common/kit/YRFormat.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/gui/Image.h"
#include "platform/gui/View.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

TV_REGISTER_CLASS(VKMStatusbarviewNET)

namespace {
// A power below the floor still shows: any traffic colours the arrow a little.
float power(float rate, float highest) {
  // Until some traffic has been seen the highest rate is 0, and the test avoids dividing by it.
  const float p = highest != 0 ? rate / highest : 0.0f;
  // A rate of 50 against a highest of 1000 gives 0.05 and is raised to 0.2; 500 gives 0.5
  // unchanged, and no traffic stays at 0.
  return (p != 0 && p < 0.2f) ? 0.2f : p;
}
}  // namespace

VKMStatusbarviewNET::VKMStatusbarviewNET(QWidget* parent) : VKMGenericStatusbarview(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VKMStatusbarviewNET::awakeFromNib() {
  paddingLeft_ = 0;
  paddingRight_ = 0;
  bindStatusColors(colorObject, {gaugeView}, "upDownIconColor", label3LettersContainer, QStringLiteral("net"));
  if (gaugeView) {
    gaugeView->setGaugeDefinedType(4);
    // Only the initial type: menuBarGaugeDidChange replaces it with the one from the settings.
    gaugeView->setGraphDefinedType(1);
    gaugeView->setIsMaxValueDynamic(true);
  }
  registerNotification();
}

void VKMStatusbarviewNET::registerNotification() {
  auto& c = tv::NotificationCenter::defaultCenter();
  c.addObserver(this, net::kArrowStatusChanged, [this](const tv::Notification& n) { arrowColorStatusDidChanged(n); });
  c.addObserver(this, net::kArrowColorDOWN, [this](const tv::Notification& n) { arrowDOWNDidChangeColor(n); });
  c.addObserver(this, net::kArrowColorUP, [this](const tv::Notification& n) { arrowUPDidChangeColor(n); });
  c.addObserver(this, net::kArrowStyleDidChanged, [this](const tv::Notification& n) { indicatorStyleDidChanged(n); });
  c.addObserver(this, net::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  c.addObserver(this, net::kIconSubItemsChanged, [this](const tv::Notification& n) { iconSubItemsDidChanged(n); });
  c.addObserver(this, net::kMenuBarUnitTraffic,
                [this](const tv::Notification& n) { menuBarUnitTrafficDidChange(n); });
}

void VKMStatusbarviewNET::arrowColorStatusDidChanged(const tv::Notification& n) {
  const int mode = static_cast<int>(n.object.toLongLong());
  if (!upDownView) return;
  // Both arrows get the same mode, which is why updateView needs to test only one of them.
  upDownView->setIsUsingColoredUPArrow(mode);
  upDownView->setIsUsingColoredDOWNArrow(mode);
}

void VKMStatusbarviewNET::arrowDOWNDidChangeColor(const tv::Notification& n) {
  const QColor color = n.object.value<QColor>();
  // The first inner colour belongs to the download series and the second to upload, matching the
  // two values set in updateGauge.
  if (gaugeView) gaugeView->setInnerColor(color);
  if (upDownView) upDownView->setDownArrowColor(color);
}

void VKMStatusbarviewNET::arrowUPDidChangeColor(const tv::Notification& n) {
  const QColor color = n.object.value<QColor>();
  if (gaugeView) gaugeView->setInnerColor2(color);
  if (upDownView) upDownView->setUpArrowColor(color);
}

void VKMStatusbarviewNET::indicatorStyleDidChanged(const tv::Notification& n) {
  if (upDownView) upDownView->setIndicatorShape(static_cast<int>(n.object.toLongLong()));
  resizeView();
}

void VKMStatusbarviewNET::menuBarGaugeDidChange(const tv::Notification& n) {
  // The pop-up's tag is the graph type itself.
  if (gaugeView) gaugeView->setGraphDefinedType(static_cast<int>(n.object.toLongLong()));
  updateView();
  resizeView();
}

void VKMStatusbarviewNET::iconSubItemsDidChanged(const tv::Notification& n) {
  // Read out before the hop: the block runs later, when the notification behind this reference may
  // be gone.
  const qint64 mask = n.object.toLongLong();
  tv::dispatch::mainAsync(this, [this, mask] {
    // Stored first, because resizeView below takes the mask from this field and not from the
    // captured copy.
    iconsSubItemsGeneral_ = mask;
    showSubItems(mask, {{label3LettersContainer, net::kSubItemName},
                        {gaugeView, net::kSubItemGauge},
                        {upDownTextView, net::kSubItemText},
                        {upDownView, net::kSubItemIndicators}});
    // The texts are brought up to date before the row is laid out again.
    updateFields();
    resizeView();
  });
}

void VKMStatusbarviewNET::menuBarUnitTrafficDidChange(const tv::Notification& n) {
  isUsingBits_ = n.object.toLongLong() != 0;  // the texts follow on the next refresh
}

void VKMStatusbarviewNET::setUpDownIconColor(const QColor& color) {
  // Kept here as well as passed on, because updateupDownIcon colours the two text fields from it.
  upDownIconColor_ = color;
  if (upDownView) upDownView->setUpDownIconColor(color);
  updateupDownIcon();
}

void VKMStatusbarviewNET::setDownloadColorPower(float p) {
  downloadColorPower_ = p;
  if (upDownView) upDownView->setDownloadColorPower(p);
}

void VKMStatusbarviewNET::setUploadColorPower(float p) {
  uploadColorPower_ = p;
  if (upDownView) upDownView->setUploadColorPower(p);
}

void VKMStatusbarviewNET::updateupDownIcon() {
  const double alpha = statusTextAlpha(colorObject);
  if (upDownView) upDownView->setAlphaValue(alpha);
  if (upDownTextView) {
    upDownTextView->setAlphaValue(alpha);
    const QColor text = upDownIconColor_;
    // An invalid colour means none has been set yet, so the fields keep theirs. The comparison
    // spares them a write when nothing changed.
    for (tv::TextField* f : {upDownTextView->textFieldUp(), upDownTextView->textFieldDown()})
      if (f && text.isValid() && f->textColor() != text) f->setTextColor(text);
  }
}

void VKMStatusbarviewNET::updateView() {
  // A hidden view takes no samples at all, so a peak reached meanwhile does not count towards the
  // highest rates.
  if (isHidden()) return;
  updateFields();
  updateGauge();
  // Has to come before the colouring: once the current sample is part of the maximum, rate divided
  // by highest cannot exceed 1.
  updateMaxs();
  // Modes 2 and 3 are the ones whose colouring follows the traffic; for other modes the powers are
  // left as they are.
  if (upDownView && (upDownView->isUsingColoredDOWNArrow() == 2 || upDownView->isUsingColoredDOWNArrow() == 3))
    updateArrowColoring();
}

void VKMStatusbarviewNET::updateFields() {
  if (!upDownTextView) return;
  const QVariantMap data = modelData();
  // A record without the key yields 0 here, so the bar shows a zero rate where the panel shows a
  // dash.
  const QString up = YRFormat::buildStringToDisplayForValueBandwith(
      static_cast<quint64>(data.value(net::kDeltaOut).toDouble()), isUsingBits_);
  const QString down = YRFormat::buildStringToDisplayForValueBandwith(
      static_cast<quint64>(data.value(net::kDeltaIn).toDouble()), isUsingBits_);
  if (up != upDownTextView->textStringUp()) upDownTextView->setTextStringUp(up);
  if (down != upDownTextView->textStringDown()) upDownTextView->setTextStringDown(down);
}

void VKMStatusbarviewNET::updateGauge() {
  if (!gaugeView) return;
  const QVariantMap data = modelData();
  // Upload is the second series and download the first, in the same order as the colours.
  gaugeView->setCurrentValue2(data.value(net::kDeltaOut).toFloat());
  gaugeView->setCurrentValue(data.value(net::kDeltaIn).toFloat());
}

void VKMStatusbarviewNET::updateMaxs() {
  const QVariantMap data = modelData();
  // The maximum only rises, so after one large peak ordinary traffic stays weakly coloured: with a
  // peak of 1000, a rate of 300 has power 0.3.
  lastMaxValueDown_ = std::max(lastMaxValueDown_, data.value(net::kDeltaIn).toFloat());
  lastMaxValueUp_ = std::max(lastMaxValueUp_, data.value(net::kDeltaOut).toFloat());
}

void VKMStatusbarviewNET::updateArrowColoring() {
  const QVariantMap data = modelData();
  const float d = power(data.value(net::kDeltaIn).toFloat(), lastMaxValueDown_);
  const float u = power(data.value(net::kDeltaOut).toFloat(), lastMaxValueUp_);
  if (d != downloadColorPower_) setDownloadColorPower(d);
  if (u != uploadColorPower_) setUploadColorPower(u);
}

void VKMStatusbarviewNET::resizeView() {
  const qint64 mask = iconsSubItemsGeneral_;
  // The list gives the order from left to right, and a part whose bit is not set in the mask is
  // passed as switched off.
  layOutRow(paddingLeft_,
            {{upDownView, mask & net::kSubItemIndicators}, {label3LettersContainer, mask & net::kSubItemName},
             {upDownTextView, mask & net::kSubItemText}, gaugePart(gaugeView, mask & net::kSubItemGauge)},
            paddingRight_);
}

QString VKMStatusbarviewNET::trayToolTip() const {
  const QVariantMap data = modelData();
  auto rate = [&](const QString& key) {
    return YRFormat::buildStringToDisplayForValueBandwith(static_cast<quint64>(data.value(key).toDouble()),
                                                          isUsingBits_);
  };
  return VKMLoc(QStringLiteral("Upload:")) + u' ' + rate(net::kDeltaOut) + u'\n' + VKMLoc(QStringLiteral("Download:")) +
         u' ' + rate(net::kDeltaIn);
}

QImage VKMStatusbarviewNET::renderCompact(double ratio, double side) const {
  // The image is sized in device pixels but drawn in points: a side of 22 at ratio 2 gives 44 by
  // 44 pixels, while the coordinates below still run from 0 to 22.
  QImage image(QSize(qRound(side * ratio), qRound(side * ratio)), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The graph fills the square, faint: the rows stay readable over it, and
  // an idle graph is no empty box.
  if ((iconsSubItemsGeneral_ & net::kSubItemGauge) && gaugeView && gaugeView->width() > 0) {
    // Rendered from the live widget, so the square shows the same history and colours as the bar.
    // The width test above leaves out a gauge that has not been laid out.
    const QImage graph = tv::renderToImage(gaugeView, ratio);
    // The graph's box: the rows and columns it draws in.
    const QRect bounds = tv::visibleBounds(graph);
    // Cropping to what is drawn lets the graph fill the square without its blank border; with
    // nothing drawn there is nothing to stretch.
    if (!bounds.isEmpty()) {
      QImage box = graph.copy(bounds);
      // The copy inherits the gauge image's pixel ratio. Reset to 1, it is plain pixels that the
      // target rectangle scales to the whole square.
      box.setDevicePixelRatio(1.0);
      // The saved state confines the opacity to the graph; arrows and figures are drawn at full
      // strength.
      p.save();
      p.setOpacity(0.45);
      p.drawImage(QRectF(0, 0, side, side), box);
      p.restore();
    }
  }

  // The status label colour is used when there is one, else a named colour, so the ink does not
  // depend on the outlet being connected.
  const QColor ink = colorObject && colorObject->statusLabelColor().isValid()
                         ? colorObject->statusLabelColor()
                         : tv::NamedColors::mainBundleColor(QStringLiteral("VKLevel1"));
  const QVariantMap data = modelData();
  const double row = side / 2.0;
  const double arrowWidth = side * 0.2;
  // The sizes follow the side with a lower limit. For 22 they are floor(9.46) = 9 and floor(7.04)
  // = 7; for 12 they would be 5 and 3, and the limits give 6 and 5.
  QFont figureFont = tv::systemFont(tv::fontWeight::Medium, std::max(6.0, std::floor(side * 0.43)));
  QFont unitFont = tv::systemFont(tv::fontWeight::Medium, std::max(5.0, std::floor(side * 0.32)));
  const QFontMetricsF figureMetrics(figureFont), unitMetrics(unitFont);
  // The first pass is upload in the upper half, the second download in the lower. For a side of 22
  // the rows' middles lie at 5.5 and 16.5.
  for (int i = 0; i < 2; ++i) {
    const bool up = i == 0;
    const double top = i * row;
    const double middle = top + row / 2.0;
    // The arrow: a small triangle at the left, pointing the way the bytes go.
    QPainterPath arrow;
    const double half = arrowWidth / 2.0, h = arrowWidth * 0.85;
    if (up) {
      // The painter's y grows downwards, so the upward arrow has its base at the larger y and its
      // tip at the smaller.
      arrow.moveTo(0, middle + h / 2);
      arrow.lineTo(arrowWidth, middle + h / 2);
      arrow.lineTo(half, middle - h / 2);
    } else {
      arrow.moveTo(0, middle - h / 2);
      arrow.lineTo(arrowWidth, middle - h / 2);
      arrow.lineTo(half, middle + h / 2);
    }
    arrow.closeSubpath();
    // In the colours the indicators are set to, as the menu bar shows them.
    const auto [under, over] =
        upDownView ? VKMMenubarIndicator::glyphFills(
                         up ? upDownView->isUsingColoredUPArrow() : upDownView->isUsingColoredDOWNArrow(), ink,
                         up ? upDownView->upArrowColor() : upDownView->downArrowColor(),
                         up ? upDownView->uploadColorPower() : upDownView->downloadColorPower())
                   : std::pair<QColor, QColor>(ink, QColor());
    // The second fill goes over the first, and an invalid colour means that layer is not drawn.
    // Without an indicator view the arrow is plain ink.
    if (under.isValid()) p.fillPath(arrow, under);
    if (over.isValid()) p.fillPath(arrow, over);

    const YRFormat::CompactRate rate = YRFormat::compactBandwidth(
        static_cast<quint64>(data.value(up ? net::kDeltaOut : net::kDeltaIn).toDouble()), isUsingBits_);
    const double figureWidth = figureMetrics.horizontalAdvance(rate.figure);
    // The width includes the small gap between figure and unit, and is 0 without a unit so that
    // the figure moves to the right margin.
    const double unitWidth = rate.unit.isEmpty() ? 0.0 : unitMetrics.horizontalAdvance(rate.unit) + side * 0.02;
    const double margin = side * 0.05;
    // For a side of 22 this is 22 - 4.4 - 1.1 - 1.32 = 15.18. Text 20 wide is then squeezed to
    // about 0.76 of its width, while text 12 wide keeps factor 1.
    const double room = side - arrowWidth - margin - side * 0.06;
    // A figure too wide for the room is drawn narrower, never smaller.
    const double squeeze = std::min(1.0, room / std::max(1.0, figureWidth + unitWidth));
    // Half the capital height below the middle centres the figure; the smaller unit stands on the
    // same baseline.
    const double baseline = middle + figureMetrics.capHeight() / 2.0;
    p.save();
    // The origin moves to the right end of the baseline before scaling, so the squeeze pulls the
    // text towards the right margin and leaves the margin itself unscaled. Both texts are
    // therefore drawn at negative x.
    p.translate(side - margin, baseline);
    p.scale(squeeze, 1.0);
    p.setPen(ink);
    p.setFont(unitFont);
    // Adding the gap back makes the unit end at the origin; the figure ends where the gap begins.
    p.drawText(QPointF(-unitWidth + side * 0.02, 0), rate.unit);
    p.setFont(figureFont);
    p.drawText(QPointF(-unitWidth - figureWidth, 0), rate.figure);
    p.restore();
  }
  return image;
}

void VKMStatusbarviewNET::paintEvent(QPaintEvent* event) {
  VKMGenericStatusbarview::paintEvent(event);
  if (colorObject) colorObject->refreshColorForView(this);
}
