/*
 * Builds one device item from a text, a glyph, a gauge, a spinner and a connection toggle. The
 * level and name are plain fields, so a change to them is picked up by updateView, which chooses
 * the parts to show, feeds them the level, lays them out and queues the tooltip. A plain left
 * click goes to the toggle, which reports back through showBusy to swap the content for the
 * spinner. cleanHouse undoes the gauge's binding and the toggle's registration.
 */
#include "modules/bluetooth/VKMBlueToothDeviceView.h"

#include "common/kit/VKMColor.h"
#include "common/kit/VKMGaugeview.h"
#include "common/kit/YRColor.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMLocalization.h"
#include "modules/bluetooth/VKMBTConnectionToggle.h"
#include "modules/bluetooth/VKMBTMenubarText.h"
#include "modules/bluetooth/VKMBTSpinner.h"
#include "modules/bluetooth/VKMBlueToothDeviceIconView.h"
#include "platform/bundle/Binding.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"

#include <QMouseEvent>

TV_REGISTER_CLASS(VKMBlueToothDeviceView)

VKMBlueToothDeviceView::VKMBlueToothDeviceView(VKMColor* colorObject, QWidget* parent)
    : tv::View(QRectF(0, 0, 2 + 2 + kGlyphWidth + 1, kHeight), parent), colorObject_(colorObject) {
  setAttribute(Qt::WA_TranslucentBackground);
  text_ = new VKMBTMenubarText(this);
  iconView_ = new VKMBlueToothDeviceIconView(this);
  gauge_ = new VKMGaugeview(QRectF(0, 0, kGaugeWidth, kHeight), this);
  gauge_->setGaugeDefinedType(1);
  gauge_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (colorObject_) tv::bind(gauge_, "outerColor", colorObject_, "statusQuarternaryLabelColor");
  spinner_ = new VKMBTSpinner(this);
  spinner_->hide();
  // The address is read through a callback because deviceAddress is assigned after construction; a
  // copy taken here would stay empty.
  toggle_ = new VKMBTConnectionToggle(
      this, [this] { return deviceAddress; }, [this](bool busy) { showBusy(busy); });
  // gaugeWidth_ is still 0, so the item starts at 2 + 2 + 18 + 1 = 23 points plus the width of the
  // text.
  layoutParts();
}

VKMBlueToothDeviceView::~VKMBlueToothDeviceView() {
  // Child widgets are deleted later, by the QWidget destructor, so the gauge can still be unbound
  // here unless something deleted it earlier.
  if (gauge_) tv::unbind(gauge_, "outerColor");
}

void VKMBlueToothDeviceView::setIconIdentifier(qint64 type) {
  iconIdentifier_ = type;
  if (iconView_) iconView_->setIconIdentifier(type);
}

void VKMBlueToothDeviceView::setIsConnected(bool connected) {
  // isConnected_ starts as false, so without connectedSet_ a first call with false would return
  // here and never apply the 0.3 alpha.
  if (connectedSet_ && connected == isConnected_) return;
  connectedSet_ = true;
  isConnected_ = connected;
  setAlphaValue(connected ? 1.0 : 0.3);
}

void VKMBlueToothDeviceView::setBtIconColor(const QColor& color) {
  btIconColor_ = color;
  if (iconView_) iconView_->setBtIconColor(color);
  // The last colour is remembered in a dynamic property of the text view, so setTextColor runs
  // only when the colour differs. Before the first call the property yields an invalid colour,
  // which differs from a valid one.
  if (text_ && text_->property("btTextColor").value<QColor>() != color) {
    text_->setProperty("btTextColor", color);
    text_->setTextColor(color);
  }
}

QString VKMBlueToothDeviceView::floatToPercentageString(float value) { return YRFormat::floatToPercentageString(value); }

bool VKMBlueToothDeviceView::updateView() {
  // What shows.
  bool gauge = false, text = false;
  if (isShowBatteryLevel) {
    switch (batteryLevelType) {
      case 0: gauge = true; break;
      case 1: gauge = text = true; break;
      case 2: text = true; break;
      default: break;
    }
  }
  gaugeShown_ = gauge;
  textShown_ = text;
  if (gauge_) {
    gauge_->setCurrentValue(batteryLevel);
    // A disconnected device with the unknown level -1 gets no gauge space, although gaugeShown_
    // may still be true. A connected one keeps the 6 points while its level is unknown.
    gaugeWidth_ = (batteryLevel == -1.0f && !isConnected_) ? 0 : (gauge ? kGaugeWidth : 0);
    QColor inner;
    // Both limits are inclusive: 10 is red, 10.5 and 20 are orange, and 21 takes the colour
    // object's label colour.
    if (batteryLevel <= 10) {
      inner = tv::systemColors::red();
      inner.setAlphaF(0.8f);
    } else if (batteryLevel <= 20) {
      inner = tv::systemColors::orange();
      inner.setAlphaF(0.8f);
    } else if (colorObject_) {
      inner = colorObject_->statusLabelColor();
    }
    gauge_->setInnerColor(inner);
  }
  if (text_) {
    // A level of 0 is still printed; only an unknown level leaves the text without a percentage.
    const QString shown = (text && batteryLevel > -1) ? floatToPercentageString(batteryLevel) : QString(QLatin1String(""));
    if (shown != text_->textString() || text_->textString().isNull()) text_->setTextString(shown);
  }
  // Has to come after the updates above, since the layout reads gaugeWidth_ and the text view's
  // current frame.
  const bool resized = layoutParts();
  QPointer<VKMBlueToothDeviceView> self(this);
  // The tooltip is built later from the fields as they stand then. The guarded pointer covers an
  // item deleted before the queued call runs.
  tv::dispatch::mainAsync(this, [self] {
    if (self) self->updateTooltip();
  });
  return resized;
}

QString VKMBlueToothDeviceView::tooltipFor(const QString& name, float level, float left, float right, float caseLevel,
                                           const QObject* locOwner) {
  auto loc = [locOwner](const char* key) { return vkm::localizedString(locOwner, QString::fromLatin1(key)); };
  // The format's one number filled in by the locale-aware filler; "%" appended.
  auto levelLine = [&loc](const char* key, float value) {
    return YRFormat::fillFormat(loc(key), {double(value)}) + QLatin1Char('%');
  };
  QString tip = name.isEmpty() ? QString() : name + QLatin1Char('\n');
  QString parts;
  // The separate lines need all three levels known, and a level of 0 gets no line: 80, 0 and 50
  // give a left and a case line. With 80, 70 and -1, or with three zeros, the single battery line
  // below is used instead.
  if (left > -1 && right > -1 && caseLevel > -1) {
    if (left > 0) parts += levelLine("Left Battery Level: %.0f", left) + QLatin1Char('\n');
    if (right > 0) parts += levelLine("Right Battery Level: %.0f", right) + QLatin1Char('\n');
    if (caseLevel > 0) parts += levelLine("Case Battery Level: %.0f", caseLevel) + QLatin1Char('\n');
    if (parts.endsWith(QLatin1Char('\n'))) parts.chop(1);
  }
  if (parts.isEmpty() && level > 0) parts = levelLine("Battery Level: %.0f", level);
  return tip + parts;
}

void VKMBlueToothDeviceView::updateTooltip() {
  // The tooltip is left out whenever the percentage text is switched on, even if the level is
  // unknown and no percentage shows.
  const QString tip = textShown_ ? QString()
                                 : tooltipFor(devicename, batteryLevel, batteryLevelLeft, batteryLevelRight,
                                              batteryLevelCase, this);
  if (tip != toolTip()) setToolTip(tip);
}

bool VKMBlueToothDeviceView::layoutParts() {
  const double textWidth = text_ ? tv::View::frameOf(text_).width() : 0;
  const double textHeight = text_ ? tv::View::frameOf(text_).height() : 0;
  double x = 2;
  // Centred, one point above the middle.
  if (text_) tv::View::setFrameOriginOf(text_, QPointF(x, (kHeight - textHeight) / 2 + 1));
  // With a text 30 points wide and the gauge shown, the glyph starts at 34, the gauge at 53, and
  // the item is 59 wide.
  x += textWidth + 2;
  if (iconView_) tv::View::setFrameOf(iconView_, QRectF(x, 0, kGlyphWidth, kHeight));
  x += kGlyphWidth + 1;
  if (gauge_) {
    tv::View::setFrameOf(gauge_, QRectF(x, 0, gaugeWidth_, kHeight));
    gauge_->setVisible(gaugeWidth_ > 0);
  }
  x += gaugeWidth_;
  const bool resized = frame().width() != x;
  if (resized) tv::View::setFrameSizeOf(this, QSizeF(x, kHeight));
  // The spinner is centred on the whole item, so it has to follow each change of the total width
  // x.
  tv::View::setFrameOriginOf(spinner_, QPointF((x - VKMBTSpinner::kSize) / 2, (kHeight - VKMBTSpinner::kSize) / 2));
  return resized;
}

void VKMBlueToothDeviceView::cleanHouse() {
  if (gauge_) tv::unbind(gauge_, "outerColor");
  if (toggle_) toggle_->removeRegistration();
}

void VKMBlueToothDeviceView::toggleIOBlueToothDeviceWithAddress(const QString& address) {
  toggle_->toggleIOBlueToothDeviceWithAddress(address);
}

bool VKMBlueToothDeviceView::isBusy() const { return toggle_->isDeviceConnectingDisconnecting(); }

void VKMBlueToothDeviceView::showBusy(bool busy) {
  // The glyph and gauge are faded, not hidden: a refresh while busy runs layoutParts, which sets
  // the gauge's visibility again and would otherwise bring it back. The frames stay, so the item
  // keeps its width.
  for (tv::View* part : std::initializer_list<tv::View*>{iconView_, gauge_})
    if (part) part->setAlphaValue(busy ? 0.0 : 1.0);
  if (text_) text_->setVisible(!busy);
  if (busy) {
    // The theme is read at each start, so a change of appearance is picked up the next time the
    // spinner runs.
    spinner_->setDarkAppearance(YRColor::isSystemDarkTheme());
    spinner_->show();
    spinner_->raise();
    spinner_->startAnimation();
  } else {
    spinner_->stopAnimation();
    spinner_->hide();
  }
}

// Qt offers an ignored press to the parent widget, so each early return passes the click on, and a
// press that reaches the toggle stops here.
void VKMBlueToothDeviceView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();  // the strip hands it on to the status item
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers();
  if ((mods & (Qt::ControlModifier | Qt::ShiftModifier)) || disableconnectionbyclick) {
    event->ignore();
    return;
  }
  toggleIOBlueToothDeviceWithAddress(deviceAddress);
  event->accept();
}
