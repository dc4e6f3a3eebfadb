/*
 * Builds the rows of figures, lays them out from the bottom up and fills them from the module's
 * current record. A refresh enters at updateView, and updateFields first takes the interface from
 * the pop-up, then shows the record only if it was read for that choice. The choice also goes to
 * the delegate, so panel and controller agree on the interface. Notifications switch the graph,
 * its type and the rate unit. buildContent has to run before awakeFromNib, which sets up the graph
 * only if it exists by then.
 */
#include "modules/network/VKMStatusbarPanelNET.h"

#include "common/kit/YRFormat.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/bundle/Binding.h"
#include "platform/core/Perform.h"
#include "platform/gui/View.h"
#include "platform/menu/Menu.h"

namespace {
constexpr double kGraphHeight = 34;
constexpr double kMargin = 10;

// A missing key gives a dash, while a key that is present with an empty value shows as empty text.
QString textOf(const QVariantMap& data, const QString& key) {
  const auto it = data.constFind(key);
  return it == data.constEnd() ? QStringLiteral("-") : it.value().toString();
}

// Writes only what differs, so a refresh with unchanged figures leaves the field alone. A null
// field is skipped, which lets callers pass rows that this panel does not have.
void setText(tv::TextField* field, const QString& text, bool tooltip = false) {
  if (!field) return;
  if (field->stringValue() != text) field->setStringValue(text);
  if (tooltip && field->toolTip() != text) field->setToolTip(text);
}

tv::TextField* label(QWidget* parent, VKMColor* colors, Qt::Alignment alignment, const char* color, const char* font) {
  auto* l = new tv::TextField(parent);
  l->makeLabel();
  l->setAlignment(alignment | Qt::AlignVCenter);
  // Without a colour object the label keeps its own colour and font. Whatever is bound here has to
  // be unbound in the destructor.
  if (colors) {
    tv::bind(l, "textColor", colors, color);
    tv::bind(l, "font", colors, font);
  }
  return l;
}
}  // namespace

VKMStatusbarPanelNET::VKMStatusbarPanelNET(bool expanded, QWidget* parent)
    : VKMGenericStatusbarCompactExpandedView(parent), expanded_(expanded) {
  // The panel starts without the graph, so the distance is 12 or 6 by kind and replaces the
  // header's initial 6.
  labelBottomConstraint_ = hiddenGraphBottom();
  // The height of 100 is provisional: layoutRows sets the real one once the rows exist.
  setFrameSize(QSizeF(kWidth, 100));
}

VKMStatusbarPanelNET::~VKMStatusbarPanelNET() {
  // The observers registered below capture this, so they have to go before the object does.
  tv::NotificationCenter::defaultCenter().removeObserver(this);
  // The labels are child widgets that the base destructor deletes later, so here they can still be
  // unbound. One already deleted reads as null through its QPointer and is passed over.
  for (const auto& list : {captions_, values_})
    for (const QPointer<tv::TextField>& l : list)
      if (l) {
        tv::unbind(l, "textColor");
        tv::unbind(l, "font");
      }
  if (interfaceLabel) {
    tv::unbind(interfaceLabel, "textColor");
    tv::unbind(interfaceLabel, "font");
  }
}

tv::TextField* VKMStatusbarPanelNET::addRow(const char* caption, VKMColor* colors) {
  tv::TextField* c = label(this, colors, Qt::AlignLeft, "windowSecondaryLabelColor", "fontforLeftLabels");
  c->setStringValue(VKMLoc(QString::fromLatin1(caption)));
  tv::TextField* v = label(this, colors, Qt::AlignRight, "windowLabelColor", "fontforRightLabels");
  v->setStringValue(QStringLiteral("-"));
  // Caption and value are appended together because layoutRows pairs them by index.
  captions_ << c;
  values_ << v;
  return v;
}

void VKMStatusbarPanelNET::buildContent(VKMColor* colors, VKMGraphDataSource* history) {
  colorObject = colors;
  interfaceLabel = label(this, colors, Qt::AlignLeft, "windowLabelColor", "fontforRightLabels");
  interfacePopUpButton = new tv::PopUpButton(this);
  // Qt emits activated only when the user picks an entry, so the menu and selection changes made
  // in updateFields do not come back through here.
  QObject::connect(interfacePopUpButton, &QComboBox::activated, this, [this] { actionChangeTitle(interfacePopUpButton); });
  // The order of the addRow calls is the order on screen, top row first.
  publicIPLabel = addRow("Public IP:", colors);
  localIPLabel = addRow("Local IP:", colors);
  if (expanded_) {
    submaskValue = addRow("Subnet mask:", colors);
    routerValue = addRow("Router:", colors);
    macaddressValue = addRow("MAC address:", colors);
    dns1Value = addRow("DNS 1:", colors);
    dns2Value = addRow("DNS 2:", colors);
  }
  downLabel = addRow("Download:", colors);
  upLabel = addRow("Upload:", colors);
  totalDownLabel = addRow("Total download:", colors);
  totalUpLabel = addRow("Total upload:", colors);
  netGraph = new VKMGraph(QRectF(kMargin, 6, kWidth - 2 * kMargin, kGraphHeight), this);
  netGraph->setColorObject(colors);
  netGraph->setGraphObject(history);
  // Last, since it counts the rows and places the label and pop-up created above.
  layoutRows();
}

void VKMStatusbarPanelNET::awakeFromNib() {
  if (netGraph) {
    netGraph->awakeFromNib();
    netGraph->setMaxValue(100);
    netGraph->setIsMaxValueDynamic(true);
    netGraph->setGraphDefinedType(1);
    netGraph->setHidden(!isNETGraphShown_);
  }
  registerNotification();
}

void VKMStatusbarPanelNET::registerNotification() {
  auto& c = tv::NotificationCenter::defaultCenter();
  c.addObserver(this, net::kShowGraph, [this](const tv::Notification& n) { showGraphDidChanged(n); });
  c.addObserver(this, net::kMenuBarGaugeType, [this](const tv::Notification& n) { menuBarGaugeDidChange(n); });
  c.addObserver(this, net::kMenuBarUnitTraffic, [this](const tv::Notification& n) { menuBarUnitTrafficDidChange(n); });
}

// The height grows from the bottom distance, the rows and the top strip. Six rows without the
// graph give 6 + 6 * 17 + 30 = 138, and with it 45 + 102 + 30 = 177; the eleven stand-alone rows
// give 12 + 187 + 30 = 229.
void VKMStatusbarPanelNET::layoutRows() {
  const double rows = double(values_.size());
  const double height = labelBottomConstraint_ + rows * kRowHeight + kTopHeight;
  if (frame().height() != height) setFrameSize(QSizeF(kWidth, height));
  // y-up: the last row sits at the bottom distance, the others above it.
  for (qsizetype i = 0; i < values_.size(); ++i) {
    // With six rows and a distance of 6, the first row gets 6 + 5 * 17 = 91 and the last gets 6.
    const double y = labelBottomConstraint_ + (rows - 1 - double(i)) * kRowHeight;
    if (captions_[i]) captions_[i]->setFrame(QRectF(kMargin, y, 120, kRowHeight - 1));
    // The column starts 30 left of the centre and its width makes it end exactly kMargin before
    // the right edge.
    if (values_[i]) values_[i]->setFrame(QRectF(kWidth / 2 - 30, y, kWidth / 2 + 30 - kMargin, kRowHeight - 1));
  }
  const double top = height - kTopHeight;
  if (interfaceLabel) interfaceLabel->setFrame(QRectF(kMargin, top + 6, 120, 18));
  if (interfacePopUpButton) interfacePopUpButton->setFrame(QRectF(kWidth - kMargin - 130, top + 4, 130, 22));
}

void VKMStatusbarPanelNET::showGraphDidChanged(const tv::Notification& n) {
  // Kept even when there is no graph yet: awakeFromNib and updateView read this flag too.
  isNETGraphShown_ = n.object.toBool();
  if (netGraph) netGraph->setHidden(!isNETGraphShown_);
  labelBottomConstraint_ = isNETGraphShown_ ? kGraphShownBottom : hiddenGraphBottom();
  // The panel's height follows; its container (and so its window) follows the panel.
  layoutRows();
}

void VKMStatusbarPanelNET::menuBarGaugeDidChange(const tv::Notification& n) {
  if (netGraph) netGraph->setGraphDefinedType(static_cast<int>(n.object.toLongLong()));
  updateView();
}

void VKMStatusbarPanelNET::menuBarUnitTrafficDidChange(const tv::Notification& n) {
  // Only the flag changes here; the rates are reformatted by the next updateFields.
  isUsingBits_ = n.object.toLongLong() != 0;
}

void VKMStatusbarPanelNET::updateView() {
  // A panel off screen does no work, and showEvent makes up for the refreshes it skipped.
  if (!tv::View::isWindowOnScreen(this)) return;
  updateFields();
  if (isNETGraphShown_ && netGraph) netGraph->setNeedsDisplay(true);
}

void VKMStatusbarPanelNET::showEvent(QShowEvent* event) {
  VKMGenericStatusbarCompactExpandedView::showEvent(event);
  // Drawn by refreshes alone, a panel whose window opened before its
  // module's next refresh reached it stayed blank: no interface, an empty
  // pop-up, a dash for every figure.
  drawSampleAsItShows();
}

void VKMStatusbarPanelNET::clearView() {
  for (const QPointer<tv::TextField>& value : std::as_const(values_)) {
    // The tool tips go as well, since they repeat the full text of the old figures.
    setText(value, QStringLiteral("-"));
    if (value) value->setToolTip(QString());
  }
  if (interfaceLabel && !interfaceLabel->stringValue().isEmpty()) interfaceLabel->setStringValue(QString());
}

QVariantMap VKMStatusbarPanelNET::shownRecord() const {
  const QVariantMap record = modelData();
  // Until a refresh reads the interface just picked, nothing of it is known:
  // the previous one's figures must not show under its name.
  return net::isRecordFor(record, selectedInterface_, VKMLoc(QStringLiteral("Automatic"))) ? record : QVariantMap();
}

void VKMStatusbarPanelNET::updateFields() {
  // The pop-up first: its choice decides whether the record is the one to show.
  if (interfacePopUpButton) {
    // The menu travels in the record as an object pointer. It is taken from the unfiltered record,
    // so the pop-up keeps its entries while shownRecord holds the figures back.
    tv::setPopUpMenu(interfacePopUpButton,
                     qobject_cast<tv::Menu*>(modelData().value(net::kInterfaceMenu).value<QObject*>()));
    // Runs on each refresh, so the delegate hears the same name repeatedly and has to tolerate
    // that.
    setSelectedInterface(interfacePopUpButton->titleOfSelectedItem());
  }
  // Read after setSelectedInterface, because the filter compares against the name just stored. An
  // empty map turns the rows into dashes.
  const QVariantMap data = shownRecord();
  setText(publicIPLabel, textOf(data, net::kPublicIP), true);
  setText(localIPLabel, textOf(data, net::kLocalIP), true);
  // A missing rate is a dash, but a measured zero is formatted as a rate. The fraction is cut off:
  // 1536.9 is formatted as 1536.
  const auto rate = [&](const QString& key) {
    const auto it = data.constFind(key);
    if (it == data.constEnd()) return QStringLiteral("-");
    return YRFormat::buildStringToDisplayForValueBandwith(static_cast<quint64>(it.value().toDouble()), isUsingBits_);
  };
  const auto total = [&](const QString& key) {
    const auto it = data.constFind(key);
    return it == data.constEnd() ? QStringLiteral("-") : YRFormat::doubleCapacityToShortString(it.value().toDouble());
  };
  setText(downLabel, rate(net::kDeltaIn));
  setText(upLabel, rate(net::kDeltaOut));
  setText(totalDownLabel, total(net::kTotalIn));
  setText(totalUpLabel, total(net::kTotalOut));
  if (expanded_) {
    setText(submaskValue, textOf(data, net::kSubnetMasks));
    setText(routerValue, textOf(data, net::kRouter), true);
    setText(macaddressValue, textOf(data, net::kMACAddress), true);
    setText(dns1Value, textOf(data, net::kDNS1), true);
    setText(dns2Value, textOf(data, net::kDNS2), true);
  }
}

void VKMStatusbarPanelNET::actionChangeTitle(QObject*) {
  if (!interfacePopUpButton) return;
  setSelectedInterface(interfacePopUpButton->titleOfSelectedItem());
  // The figures on show are the previous interface's: they go at once.
  updateView();
}

void VKMStatusbarPanelNET::setSelectedInterface(const QString& name) {
  // Stored before the label is worked out, because shownRecord below already compares with the new
  // name.
  selectedInterface_ = name;
  if (QObject* d = delegate()) tv::perform(d, "setSelectedInterface:", {QVariant(name)});
  if (!interfaceLabel) return;
  // For the automatic choice the label names the device found in the record, or a dash while no
  // matching record has arrived; a picked interface is shown by its own name.
  const QString shown = name == VKMLoc(QStringLiteral("Automatic"))
                            ? textOf(shownRecord(), net::kDeviceName)
                            : (name.isNull() ? QString(QLatin1String("")) : name);
  if (interfaceLabel->stringValue() != shown) interfaceLabel->setStringValue(shown);
}
