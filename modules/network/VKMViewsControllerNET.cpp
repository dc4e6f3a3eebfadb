/*
 * Connects the network module's settings to its views: stored values are loaded into the controls,
 * and the controls' values are posted as notifications that the bar view and the panels observe.
 * User actions post the same way and also store the value, while loading only posts. Incoming
 * records pass through setModelData, which can blank low rates, and updateViews then adds the
 * rates to the graph history and refreshes the views. The chosen interface decides which records
 * may enter that history.
 */
#include "modules/network/VKMViewsControllerNET.h"

#include "common/kit/VKMControlTags.h"
#include "modules/network/VKMNETKeys.h"
#include "platform/bundle/ClassRegistry.h"
#include "platform/core/Dispatch.h"
#include "platform/gui/Color.h"

TV_REGISTER_CLASS(VKMViewsControllerNET)

namespace {
void post(const QString& name, const QVariant& object) { tv::NotificationCenter::defaultCenter().post(name, object); }
}  // namespace

// The two defaults stand in when no colour is stored or the stored data cannot be decoded.
QColor VKMViewsControllerNET::defaultDownColor() { return QColor::fromRgbF(0.204f, 0.780f, 0.349f, 1.0f); }
QColor VKMViewsControllerNET::defaultUpColor() { return QColor::fromRgbF(1.0f, 0.231f, 0.188f, 1.0f); }

VKMViewsControllerNET::~VKMViewsControllerNET() { tv::NotificationCenter::defaultCenter().removeObserver(this); }

void VKMViewsControllerNET::awakeFromNib() {
  VKMGenericViewController::awakeFromNib();
  // As delegate, this object receives the panels' setSelectedInterface: call when the pop-up's
  // choice is read.
  for (VKMGenericStatusbarCompactExpandedView* panel : {statusbarcompactview(), statusbarExpandedview()})
    if (panel) panel->setDelegate(this);
  for (KPColorWell* well : {kpColorWellIncoming.data(), kpColorWellOutgoing.data()})
    if (well) {
      well->setSizeType(0);
      well->setIsShowAlpha(true);
      well->initcontrol();
    }
}

void VKMViewsControllerNET::registerNotification() {
  tv::NotificationCenter::defaultCenter().addObserver(
      this, vkm::kTodaySettingsChangedReceived,
      [this](const tv::Notification& n) { VKMTodaySettingsDidChangedReceived(n); });
}

// The notification's content is not looked at; every setting is read again and posted to the
// views.
void VKMViewsControllerNET::VKMTodaySettingsDidChangedReceived(const tv::Notification&) { loadPreferences(); }

void VKMViewsControllerNET::colorWellActionSetup() {
  for (KPColorWell* well : {kpColorWellIncoming.data(), kpColorWellOutgoing.data()})
    if (well) {
      well->setTarget(this);
      well->setAction("actionChangeColorWellValue:");
    }
}

void VKMViewsControllerNET::setSelectedInterface(const QString& name) {
  // Qt treats a null and an empty string as equal, so the null state is compared separately.
  // Panels report their choice on each refresh, and this return keeps those repeats from emitting
  // the signal.
  if (name == selectedInterface_ && name.isNull() == selectedInterface_.isNull()) return;
  // Another interface's history is not this one's: the graph starts over.
  if (grapharrayobj && !net::sameChoice(name, selectedInterface_, VKMLoc(QStringLiteral("Automatic"))))
    grapharrayobj->initArrays();
  // Assigned only after the comparison above, which needs the previous name to tell whether the
  // history has to be cleared.
  selectedInterface_ = name;
  Q_EMIT selectedInterfaceChanged(selectedInterface_);
}

void VKMViewsControllerNET::setModelData(const QVariantMap& modelData) {
  // The flag mirrors the check box and is written by loadPreferences and
  // actionSelectNotShowLowTraffic, so the control itself is not touched here.
  if (!btnNotShowLowTrafficState_.load()) {
    VKMGenericViewController::setModelData(modelData);
    return;
  }
  // A copy: the model's published record keeps its rates.
  QVariantMap filtered = modelData;
  // Only a rate that is present and below kLowTraffic becomes 0; one equal to the limit passes. A
  // missing key stays missing, so the panels still show a dash for it and not a zero.
  for (const QString& key : {net::kDeltaIn, net::kDeltaOut}) {
    const auto it = filtered.find(key);
    if (it != filtered.end() && it.value().toDouble() < kLowTraffic) it.value() = 0.0;
  }
  VKMGenericViewController::setModelData(filtered);
}

qint64 VKMViewsControllerNET::selectedMattrixButtonState(QObject* control) {
  const qint64 value = valueOfControl(control);
  // The null test matters: an unconnected outlet is null too, and a null control would otherwise
  // match it and post a setting nobody changed.
  if (control && control == popUpStyle)
    post(net::kArrowStyleDidChanged, value);
  else if (control && control == btnShowGraph)
    post(net::kShowGraph, value);
  else if (control && control == showDisplayButton)
    post(net::kArrowStatusChanged, value);
  return value;
}

qint64 VKMViewsControllerNET::preferenceChanged(QObject* control) {
  const qint64 value = valueOfControl(control);
  // A control that is neither pop-up posts nothing; the low-traffic check box passes through here
  // that way.
  if (control && control == popupGaugeType)
    post(net::kMenuBarGaugeType, value);
  else if (control && control == popupUnitTraffic)
    post(net::kMenuBarUnitTraffic, value);
  return value;
}

qint64 VKMViewsControllerNET::selectSubItemsDisplayed(QObject*) {
  // The mask is rebuilt from the controls each time, so a caller never has to merge a single bit
  // into an older value.
  qint64 mask = 0;
  if (showGauge && showGauge->state()) mask |= net::kSubItemGauge;
  if (showModuleName && showModuleName->state()) mask |= net::kSubItemName;
  if (vkm::isCellWithTagSelected(showDisplayTextButton, 1)) mask |= net::kSubItemText;
  // The indicators have no check box of their own: they count as shown unless the shape pop-up
  // stands at kShapeNone.
  if (vkm::selectedTag(popUpStyle) != net::kShapeNone) mask |= net::kSubItemIndicators;
  post(net::kIconSubItemsChanged, mask);
  return mask;
}

QByteArray VKMViewsControllerNET::changeColorForArrow(QObject* well) {
  auto* w = qobject_cast<KPColorWell*>(well);
  // An empty result means there is no usable colour, and actionChangeColorWellValue then stores
  // nothing.
  if (!w) return {};
  const QColor color = w->color().toRgb();
  if (!color.isValid()) return {};
  // A well other than the incoming one is taken for the outgoing one.
  post(w == kpColorWellIncoming ? net::kArrowColorDOWN : net::kArrowColorUP, QVariant::fromValue(color));
  return tv::colorData::encode(color);
}

void VKMViewsControllerNET::loadPreferences() {
  qint64 v = 0;

  // The default is put into v before each read, so the value of the preceding setting cannot carry
  // over into the next.
  v = 0;
  storedIntegerSetting(net::kPrefShowDisplayColor, &v);
  vkm::selectOnlyCellWithTag(showDisplayButton, v);
  // Posts the value through the same method the user's action uses, but without storing it.
  selectedMattrixButtonState(showDisplayButton);

  v = 0;
  storedIntegerSetting(net::kPrefIndicatorShape, &v);
  vkm::selectItemWithTag(popUpStyle, v);
  selectedMattrixButtonState(popUpStyle);

  if (bool on = false; storedBoolSetting(net::kPrefNotShowLowTraffic, &on) && btnNotShowLowTraffic)
    btnNotShowLowTraffic->setState(on ? 1 : 0);
  // Taken from the control after loading, so the flag agrees with what the check box shows even
  // when no value was stored.
  btnNotShowLowTrafficState_.store(btnNotShowLowTraffic && btnNotShowLowTraffic->state() != 0);
  preferenceChanged(btnNotShowLowTraffic);

  // The wells get their colours with no target, so loading sends no action
  // (and writes nothing); the target comes after.
  const auto colorOr = [](const QVariant& data, const QColor& fallback) {
    // Data of another type than a byte array is not decoded at all and leads to the fallback, just
    // as undecodable bytes do.
    const std::optional<QColor> c =
        data.typeId() == QMetaType::QByteArray ? tv::colorData::decode(data.toByteArray()) : std::nullopt;
    return c ? *c : fallback;
  };
  for (KPColorWell* well : {kpColorWellIncoming.data(), kpColorWellOutgoing.data()})
    if (well) well->setTarget(nullptr);
  if (kpColorWellIncoming) {
    kpColorWellIncoming->setColor(colorOr(storedSetting(net::kPrefArrowDownColor), defaultDownColor()));
    // Called directly, since with the target removed the well does not report the new colour
    // itself.
    changeColorForArrow(kpColorWellIncoming);
  }
  if (kpColorWellOutgoing) {
    kpColorWellOutgoing->setColor(colorOr(storedSetting(net::kPrefArrowUpColor), defaultUpColor()));
    changeColorForArrow(kpColorWellOutgoing);
  }
  // Puts the targets back once both colours are set; without it the wells would stay mute after
  // loading.
  colorWellActionSetup();

  // With nothing stored, only the rates' text is shown.
  v = net::kSubItemText;
  storedIntegerSetting(net::kPrefSubItems, &v);
  vkm::selectOnlyCellWithTag(showDisplayTextButton, v & net::kSubItemText);
  if (showGauge) showGauge->setState((v & net::kSubItemGauge) ? 1 : 0);
  if (showModuleName) showModuleName->setState((v & net::kSubItemName) ? 1 : 0);
  // Needs the shape pop-up as well, which is why the indicator shape is loaded further up: read
  // earlier, the mask would carry the indicator bit of the old shape.
  selectSubItemsDisplayed();

  bool graph = false;
  storedBoolSetting(net::kPrefShowGraph, &graph);
  if (btnShowGraph) btnShowGraph->setState(graph ? 1 : 0);
  selectedMattrixButtonState(btnShowGraph);

  v = 0;
  storedIntegerSetting(net::kPrefGraphStyle, &v);
  vkm::selectItemWithTag(popupGaugeType, v);
  preferenceChanged(popupGaugeType);

  v = 0;
  storedIntegerSetting(net::kPrefUnitTraffic, &v);
  vkm::selectItemWithTag(popupUnitTraffic, v);
  preferenceChanged(popupUnitTraffic);
}

void VKMViewsControllerNET::actionSelectBarDisplay(QObject*) {
  // The control is read inside the deferred block, so posting and storing happen together and use
  // the same value.
  afterGlobalHop([this] { storeSetting(selectedMattrixButtonState(showDisplayButton), net::kPrefShowDisplayColor); });
}

void VKMViewsControllerNET::actionSelectShapeStyle(QObject*) {
  afterGlobalHop([this] { storeSetting(selectedMattrixButtonState(popUpStyle), net::kPrefIndicatorShape); });
  // The indicators go (or come back) at once; the bit set is written by the
  // next change of the parts.
  selectSubItemsDisplayed();
}

void VKMViewsControllerNET::actionSelectShowLabel3Letters(QObject*) {
  // This action and the next two each store the whole mask, not just the part that was clicked.
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), net::kPrefSubItems); });
}

void VKMViewsControllerNET::actionSelectShowGauge(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), net::kPrefSubItems); });
}

void VKMViewsControllerNET::actionMatrixButtonMenuBarText(QObject*) {
  afterGlobalHop([this] { storeSetting(selectSubItemsDisplayed(), net::kPrefSubItems); });
}

void VKMViewsControllerNET::actionSelectShowGraph(QObject*) {
  afterGlobalHop([this] { storeSetting(selectedMattrixButtonState(btnShowGraph), net::kPrefShowGraph); });
}

void VKMViewsControllerNET::actionSelectGaugeType(QObject*) {
  // The tag is read before the hop, so what is stored is the choice at the time of the action; the
  // views are told at once below.
  const qint64 tag = vkm::selectedTag(popupGaugeType);
  afterGlobalHop([this, tag] { storeSetting(tag, net::kPrefGraphStyle); });
  preferenceChanged(popupGaugeType);
}

void VKMViewsControllerNET::actionSelectUnitTraffic(QObject*) {
  const qint64 tag = vkm::selectedTag(popupUnitTraffic);
  afterGlobalHop([this, tag] { storeSetting(tag, net::kPrefUnitTraffic); });
  preferenceChanged(popupUnitTraffic);
}

void VKMViewsControllerNET::actionSelectNotShowLowTraffic(QObject*) {
  afterGlobalHop([this] {
    // Flag and stored value come from the same reading, so records are filtered by the state that
    // is saved.
    const bool on = btnNotShowLowTraffic && btnNotShowLowTraffic->state() != 0;
    btnNotShowLowTrafficState_.store(on);
    storeSetting(qint64(on ? 1 : 0), net::kPrefNotShowLowTraffic);
  });
  preferenceChanged(btnNotShowLowTraffic);
}

void VKMViewsControllerNET::actionChangeColorWellValue(QObject* well) {
  const QByteArray data = changeColorForArrow(well);
  // Nothing usable came from the well, so the stored colour stays as it was.
  if (data.isEmpty()) return;
  const QString key = well == kpColorWellIncoming ? net::kPrefArrowDownColor : net::kPrefArrowUpColor;
  afterGlobalHop([this, data, key] { storeSetting(data, key); });
}

void VKMViewsControllerNET::updateViews() {
  // The block may run after this controller is gone. The guarded pointer is then null and the
  // block ends before touching a member.
  QPointer<VKMViewsControllerNET> self(this);
  tv::dispatch::mainAsync([self] {
    if (!self || self->isTodayExtention()) return;  // no view of this module is shown in a widget
    const QVariantMap data = self->modelData();
    // A refresh that began before another interface was picked adds nothing to its history.
    if (self->grapharrayobj &&
        net::isRecordFor(data, self->selectedInterface_, self->VKMLoc(QStringLiteral("Automatic")))) {
      // Download is the first series and upload the second. A missing rate is added as 0, so both
      // series grow by one value per refresh and stay in step.
      self->grapharrayobj->addNewValue(data.value(net::kDeltaIn).toFloat());
      self->grapharrayobj->addNewValue2(data.value(net::kDeltaOut).toFloat());
    }
    // The views follow after the history has taken the sample. They are refreshed even when the
    // record was rejected, so the panels can show dashes for the new choice.
    if (auto* v = self->statusbarview()) v->updateView();
    if (auto* v = self->statusbarcompactview()) v->updateView();
    if (auto* v = self->statusbarExpandedview()) v->updateView();
  });
}
