/*
 * Shows one device's name, glyph and battery level and turns a click into a connection toggle.
 * Callers first fill the public fields and setters, then call updateView(), which carries the
 * stored values to the child views. The toggle asks for the address through a callback and reports
 * progress to showBusy(), which swaps the right-hand part for the spinner. Colours and fonts
 * arrive through bindings made in the constructor and removed in the destructor.
 */
#include "modules/bluetooth/VKMBTUnitView.h"

#include "common/kit/VKMImageTools.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMLocalization.h"
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "modules/bluetooth/VKMBTKeys.h"
#include "modules/bluetooth/VKMBTSpinner.h"
#include "modules/bluetooth/icons/VKMBluetoothIcons.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"

#include <QMouseEvent>

TV_REGISTER_CLASS(VKMBTUnitView)

void VKMBTUnitGlyphView::setImage(const tv::Image& image) {
  image_ = image;
  setNeedsDisplay(true);
}

void VKMBTUnitGlyphView::drawRect(tv::Painter& painter, const QRectF&) {
  if (image_.isNull() || image_.size().isEmpty()) return;
  // Scaled down proportionally, centred.
  const QSizeF s = image_.size().scaled(bounds().size(), Qt::KeepAspectRatio);
  // A 28 x 14 image in a 14 x 14 view becomes 14 x 7 and is drawn from (0, 3.5).
  image_.draw(painter, QRectF(bounds().center() - QPointF(s.width() / 2, s.height() / 2), s));
}

namespace {

tv::TextField* label(QWidget* parent, Qt::Alignment alignment) {
  auto* field = new tv::TextField(parent);
  field->makeLabel();
  field->setAlignment(alignment | Qt::AlignVCenter);
  // Lets a press on the text reach the row, which handles the clicks.
  field->setAttribute(Qt::WA_TransparentForMouseEvents);
  return field;
}

}  // namespace

VKMBTUnitView::VKMBTUnitView(VKMColor* colorObject, double width, QWidget* parent)
    : tv::View(QRectF(0, 0, width, kHeight), parent), colorObject_(colorObject) {
  glyph_ = new VKMBTUnitGlyphView(QRectF(7, 4, 14, 14), this);
  glyph_->setAlphaValue(0.7);
  glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
  title_ = label(this, Qt::AlignLeft);
  // Left edge 7 + 14 + 6 = 27: the glyph's inset, its width and a gap.
  tv::View::setFrameOf(title_, QRectF(7 + 14 + 6, 3, 170, 16));
  title_->setLineBreakMode(tv::TextField::LineBreakMode::TruncatingMiddle);
  right_ = new tv::View(QRectF(width - kRightWidth, 0, kRightWidth, kHeight), this);
  // Also covers the children, so the battery bar needs no such attribute of its own.
  right_->setAttribute(Qt::WA_TransparentForMouseEvents);
  battery_ = new VKMBatteryBarBT(right_);
  battery_->setFrame(QRectF(kRightWidth - 8 - 20, 6, 20, 10));
  percentage_ = label(right_, Qt::AlignRight);
  // Coordinates are those of right_: the bar starts at 150 - 8 - 20 = 122, and the text spans 68
  // to 118, leaving a gap of 4.
  tv::View::setFrameOf(percentage_, QRectF(kRightWidth - 8 - 20 - 4 - 50, 3, 50, 16));
  // A child of the row and not of right_, because right_ turns fully transparent while the spinner
  // shows.
  spinner_ = new VKMBTSpinner(this);
  spinner_->setFrame(QRectF(width - 12 - VKMBTSpinner::kSize, (kHeight - VKMBTSpinner::kSize) / 2, VKMBTSpinner::kSize,
                            VKMBTSpinner::kSize));
  spinner_->hide();
  // Without a colour object nothing is bound; iconColor_ then stays invalid unless set directly,
  // and the glyph is drawn untinted.
  if (colorObject_) {
    tv::bind(this, "iconColor", colorObject_, "windowSecondaryLabelColor");
    tv::bind(title_, "textColor", colorObject_, "windowSecondaryLabelColor");
    tv::bind(title_, "font", colorObject_, "fontforLeftLabels");
    tv::bind(percentage_, "textColor", colorObject_, "windowLabelColor");
    tv::bind(percentage_, "font", colorObject_, "fontforRightLabels");
    tv::bind(battery_, "innerColor", colorObject_, "windowProgressbarColor");
    tv::bind(battery_, "borderColor", colorObject_, "windowSecondaryLabelColor");
  }
  // The address comes through a callback because deviceAddress is assigned after construction and
  // may change when the row is reused.
  toggle_ = new VKMBTConnectionToggle(
      this, [this] { return deviceAddress; }, [this](bool busy) { showBusy(busy); });
}

// The colour object is not owned and may outlive the row, so the bindings go while the child views
// still exist.
VKMBTUnitView::~VKMBTUnitView() {
  tv::unbind(this, "iconColor");
  for (QObject* o : std::initializer_list<QObject*>{title_, percentage_}) {
    tv::unbind(o, "textColor");
    tv::unbind(o, "font");
  }
  tv::unbind(battery_, "innerColor");
  tv::unbind(battery_, "borderColor");
}

void VKMBTUnitView::setIconIdentifier(qint64 type) {
  if (type == iconIdentifier_) return;
  iconIdentifier_ = type;
  // The old glyph stays on screen until updateView() finds the cache empty and loads the new one.
  cachedGlyph_ = tv::Image();
}

void VKMBTUnitView::setIconColor(const QColor& color) {
  iconColor_ = color;
  // Before the first updateView() there is nothing to tint, so the colour is only stored and
  // applied there. An invalid colour leaves the shown image as it is.
  if (!cachedGlyph_.isNull() && color.isValid())
    glyph_->setImage(VKMImageTools::tintedImageWithColor(cachedGlyph_, color));
}

void VKMBTUnitView::setBatteryPerc(float value) {
  batteryPerc_ = value;
  right_->setHidden(value == -1.0f);
}

void VKMBTUnitView::setIsConnected(bool connected) {
  isConnected_ = connected;
  if (connected) {
    setAlphaValue(1.0);
    // A connected row shows this part even at level -1, where updateView() writes "-". A later
    // setBatteryPerc(-1) hides it again, so the order of the two calls matters.
    right_->show();
  } else {
    setAlphaValue(0.5);
    right_->setHidden(batteryPerc_ == -1.0f);
  }
}

void VKMBTUnitView::showTitle() {
  if (deviceName != title_->stringValue()) title_->setStringValue(deviceName);
}

void VKMBTUnitView::updateView() {
  // A null name keeps the title already shown, while an empty one clears it.
  if (!deviceName.isNull()) showTitle();
  battery_->setProgressValue(batteryPerc_);
  const QString percent = batteryPerc_ == -1.0f
                              ? QStringLiteral("-")
                              : YRFormat::fillFormat(QStringLiteral("%.0f"), {double(batteryPerc_)}) + QLatin1Char('%');
  if (percent != percentage_->stringValue()) percentage_->setStringValue(percent);
  updateTooltip();
  if (cachedGlyph_.isNull()) {
    cachedGlyph_ = VKMBluetoothIcons::iconForDeviceType(int(iconIdentifier_));
    glyph_->setImage(iconColor_.isValid() ? VKMImageTools::tintedImageWithColor(cachedGlyph_, iconColor_) : cachedGlyph_);
  }
}

// The three part levels count only when all are known (above -1), and those at 0 get no line. Left
// 80, right 0 and case 50 give two lines, left and case; left 80, right 70 and case -1 fall back
// to the single level. If that is not above 0 either, the result is a null string, which means no
// tooltip.
QString VKMBTUnitView::tooltipFor(float level, float left, float right, float caseLevel, const QObject* locOwner) {
  auto line = [locOwner](const char* key, float value) {
    return YRFormat::fillFormat(vkm::localizedString(locOwner, QString::fromLatin1(key)), {double(value)}) +
           QLatin1Char('%');
  };
  const QString single = level > 0 ? line("Battery Level: %.0f", level) : QString();
  if (left == -1 && right == -1 && caseLevel == -1) return single;
  if (left > -1 && right > -1 && caseLevel > -1) {
    QStringList lines;
    if (left > 0) lines << line("Left Battery Level: %.0f", left);
    if (right > 0) lines << line("Right Battery Level: %.0f", right);
    if (caseLevel > 0) lines << line("Case Battery Level: %.0f", caseLevel);
    return lines.isEmpty() ? single : lines.join(QLatin1Char('\n'));
  }
  return single;
}

void VKMBTUnitView::updateTooltip() {
  const QString tip = tooltipFor(batteryPerc_, batteryLeftPerc, batteryRightPerc, batteryCasePerc, this);
  if (tip != toolTip()) setToolTip(tip);
}

bool VKMBTUnitView::isBusy() const { return toggle_->isDeviceConnectingDisconnecting(); }

void VKMBTUnitView::showBusy(bool busy) {
  // Uses alpha and not the hidden state, which setBatteryPerc() and setIsConnected() manage;
  // ending the busy state therefore cannot reveal a part they have hidden.
  right_->setAlphaValue(busy ? 0.0 : 1.0);
  if (busy) {
    // Readable on the panel it sits on: light spokes on a dark window.
    spinner_->setDarkAppearance(colorObject_ && colorObject_->windowBackgroundStyle() != 0);
    spinner_->show();
    spinner_->raise();
    spinner_->startAnimation();
  } else {
    spinner_->stopAnimation();
    spinner_->hide();
  }
}

void VKMBTUnitView::mousePressEvent(QMouseEvent* event) {
  if (deviceAddress == bt::kInternalBatteryAddress) {
    event->accept();  // the computer's own battery: nothing to connect
    return;
  }
  // Other buttons do nothing but are still accepted below.
  if (event->button() == Qt::LeftButton) toggle_->toggleIOBlueToothDeviceWithAddress(deviceAddress);
  // Taken here: passed up, it would start moving a panel that moves by its background.
  event->accept();
}
