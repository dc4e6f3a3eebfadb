// The global settings of the General and Appearance tabs: each control writes
// its key as an integer, asks the widgets to reload and announces the change;
// loadPreferences reads them back once at start.
#include "app/core/HostBundle.h"
#include "app/services/JNColorThemeButton.h"
#include "app/services/VKMButtonMainBS.h"
#include "app/services/VKMOpenAtLogin.h"
#include "app/services/VKMPreferences.h"
#include "common/kit/YRFormat.h"
#include "common/modules/VKMGlobalSettings.h"
#include "common/modules/VKMPreferencesForModules.h"
#include "common/modules/VKMUserDefaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/Appearance.h"
#include "platform/gui/Button.h"
#include "platform/gui/PopUpButton.h"

#include <QLabel>
#include <QSlider>

namespace {

namespace key {
// These strings are the stored names of the settings. loadPreferences looks up exactly the same
// ones, so a changed literal makes a value that is already stored unreachable and the control
// falls back to its built state.
const QString SlideInterval = vkm::kSlideIntervalKey;
const QString SlideOpacity = vkm::kSlideOpacityKey;
const QString SlideCombinedSpacing = QStringLiteral("vkmSlideCombinedSpacing");
const QString ApplicationType = QStringLiteral("vkmApplicationType");
const QString MenubarHighlightType = QStringLiteral("vkmMenubarHighlightType");
const QString BackgroundColor = QStringLiteral("vkmBackgroundColor");
const QString WindowColorAsMenuBar = QStringLiteral("vkmWindowColorAsMenuBar");
const QString WindowTransparency = QStringLiteral("vkmWindowTransparency");
const QString WindowVisibleInAllSpace = QStringLiteral("vkmWindowVisibleInAllSpace");
const QString ShowWindowAtLogin = QStringLiteral("vkmShowWindowAtLogin");
const QString KeepIconsInMenuBarVisible = QStringLiteral("vkmKeepIconsInMenuBarVisible");
}  // namespace key

namespace note {
const QString UpdateTimerValue = QStringLiteral("VKMUpdateTimerValue");
const QString UpdateWindowOpacity = QStringLiteral("VKMUpdateWindowOpacity");
const QString UpdateCombinedSpacing = QStringLiteral("VKMUpdateCombinedSpacing");
const QString WindowModeChange = QStringLiteral("VKMWindowModeChange");
const QString MenubarHighlightMode = QStringLiteral("VKMMenubarHighlightMode");
const QString BackgroundColorChange = QStringLiteral("VKMBackgroundColorChange");
const QString WindowTransparencyChange = QStringLiteral("VKMWindowTransparencyChange");
// The identifier also exists in the key namespace with another string (VKM here, vkm there), so
// the prefix at each use decides whether a setting or a notification is meant.
const QString WindowVisibleInAllSpace = QStringLiteral("VKMWindowVisibleInAllSpace");
const QString UpdateKeepVisibleIcon = QStringLiteral("VKMUpdateKeepVisibleIcon");
}  // namespace note

// What goes along as the object differs by note, and a receiver has to expect the right type: the
// interval and opacity notes carry the slider, the spacing note a double, the mode, colour,
// workspace and transparency notes an integer, the highlight and keep-icon notes nothing.
void post(const QString& name, const QVariant& object = {}) { tv::NotificationCenter::defaultCenter().post(name, object); }

// The variant is typed QObject* whatever the control's class, so a receiver has to ask for
// QObject* and cast from there.
QVariant objectOf(QObject* control) { return QVariant::fromValue<QObject*>(control); }

// A sender that is null or no tv::Button is ignored and the tab's own box is read instead, so the
// actions can also be run from code.
int stateOf(QObject* sender, tv::Button* fallback) {
  if (auto* button = qobject_cast<tv::Button*>(sender)) return button->state();
  return fallback->state();
}

QString fill(const QString& key, qint64 value) { return YRFormat::fillFormat(host::localized(key), {value}); }

// Sets a control from code: no action runs.
template <typename Control, typename Fn>
void quietly(Control* control, Fn fn) {
  // The block covers this one control and ends with the scope. Without it a slider's valueChanged
  // would run its action, which writes the value back and reloads the widgets.
  const QSignalBlocker block(control);
  fn();
}

}  // namespace

// The pattern itself is the key for the translation, so a language can place or spell the unit
// differently. The doubled percent sign in percentText stands for one literal sign.
QString VKMPreferences::intervalText(qint64 seconds) { return fill(QStringLiteral("%us"), seconds); }
QString VKMPreferences::percentText(qint64 percent) { return fill(QStringLiteral("%u%%"), percent); }

// The value is stored before the reload is asked for, so a widget that reads its settings during
// the reload finds the new one. The actions here write through this method, which means each write
// costs a widget reload.
void VKMPreferences::updateThePrefDico(qint64 value, const QString& key) {
  VKMUserDefaults::updateThePrefDicoWithInteger(value, key);
  BSWidget::reloadBSWidget();
}

// A key that was never stored is expected to give an invalid variant. loadPreferences tests for
// that, while the callers that go straight to toLongLong read it as 0.
QVariant VKMPreferences::getValueFromThePrefDico(const QString& key) { return VKMUserDefaults::getValueFromThePrefDico(key); }

QList<JNColorThemeButton*> VKMPreferences::colorSwatches() const { return {std::begin(colors_), std::end(colors_)}; }

// Controls.

void VKMPreferences::actionSlideInterval(QObject*) {
  // The sender is ignored and the slider read directly. The slider does not track, so this runs
  // once when a drag ends, not for each position in between.
  const int seconds = intervalUpdate_->value();
  updateThePrefDico(seconds, key::SlideInterval);
  intervalUpdateLabel_->setText(intervalText(seconds));
  post(note::UpdateTimerValue, objectOf(intervalUpdate_));
  intervalUpdate_->setAccessibleName(fill(QStringLiteral("AccessPrefSliderUpdateInterval"), seconds));
}

void VKMPreferences::actionSlideOpacity(QObject*) {
  const int percent = windowOpacity_->value();
  updateThePrefDico(percent, key::SlideOpacity);
  windowOpacityLabel_->setText(percentText(percent));
  post(note::UpdateWindowOpacity, objectOf(windowOpacity_));
}

void VKMPreferences::actionSlideCombinedItemSpacing(QObject*) {
  const int percent = combinedItemsSpacing_->value();
  updateThePrefDico(percent, key::SlideCombinedSpacing);
  combinedItemsSpacingLabel_->setText(percentText(percent));
  // This note carries the number itself, unlike the opacity note, so the receiver needs no access
  // to the slider. loadPreferences posts it in the same form.
  post(note::UpdateCombinedSpacing, double(percent));
}

void VKMPreferences::actionButtonApplicationTypeMode(QObject*) {
  const qint64 mode = buttonDetachWindow_->indexOfSelectedItem();
  // The pop-up reports a choice even when the current item is picked again, and this return saves
  // a needless window change. With nothing stored the comparison is against 0, so picking the
  // first mode then writes nothing.
  if (mode == getValueFromThePrefDico(key::ApplicationType).toLongLong()) return;
  updateThePrefDico(mode, key::ApplicationType);
  updateApplicationTypeDependencies();
  post(note::WindowModeChange, mode);
}

void VKMPreferences::actionButtonMenubarItemBackgroundHighlightType(QObject*) {
  const qint64 index = buttonMenubarHighlightType_->indexOfSelectedItem();
  // The same guard as for the window mode: picking the current entry again neither stores nor
  // announces anything.
  if (index == getValueFromThePrefDico(key::MenubarHighlightType).toLongLong()) return;
  updateThePrefDico(index, key::MenubarHighlightType);
  post(note::MenubarHighlightMode);
}

void VKMPreferences::actionShowWindowAtLogin(QObject* sender) {
  // Only stored, with no note posted, so nothing that is already open reacts to the box.
  updateThePrefDico(stateOf(sender, showWindowAtLogin_), key::ShowWindowAtLogin);
}

void VKMPreferences::actionVisibleInAllSpace(QObject* sender) {
  const qint64 state = stateOf(sender, buttonVisibleInAllSpace_);
  updateThePrefDico(state, key::WindowVisibleInAllSpace);
  post(note::WindowVisibleInAllSpace, state);
}

void VKMPreferences::actionKeepIconsVisibleInDockMode(QObject* sender) {
  updateThePrefDico(stateOf(sender, keepIconsVisible_), key::KeepIconsInMenuBarVisible);
  post(note::UpdateKeepVisibleIcon);
}

void VKMPreferences::actionOpenAtLogin(QObject* sender) {
  // The login items hold the truth for this box and no key of our own is written. The helper
  // object is made here when loadPreferences has not done so yet.
  const bool wanted = stateOf(sender, openAtLogin_) != 0;
  if (!openAtLoginObj_) openAtLoginObj_ = std::make_unique<VKMOpenAtLogin>();
  // If the login items already agree with the box there is nothing to change, and no alert can
  // come up for a request without effect.
  if (wanted == openAtLoginObj_->isAppPresentInLoginItems()) return;
  // A failure has shown its alert; the box goes back.
  if (!openAtLoginObj_->openAtLogin(wanted)) openAtLogin_->setState(wanted ? 0 : 1);
}

// Colour theme.

void VKMPreferences::actionSelectColorFromImageView(QObject* sender) {
  // A sender that is no swatch, or a click while the colour follows the menu bar, changes nothing.
  // With translucency on, identifier "3" becomes "0" below, while "1" is kept.
  auto* swatch = qobject_cast<JNColorThemeButton*>(sender);
  if (!swatch || windowColorAsMenubar_->state() != 0) return;
  QString index = swatch->identifier();
  // Translucent windows come only in the first two colours.
  if (windowTransparency_->state() != 0 && index.toLongLong() > 1) index = QStringLiteral("0");
  actionSelectColorFromIdentifier(index);
}

// Clicks, the menu-bar colour and the translucency fallback all meet here, which keeps the stored
// colour, the posted note and the marked swatch in step.
void VKMPreferences::actionSelectColorFromIdentifier(const QString& index) {
  actionChangeSelectTheme(index.toLongLong());
  selectColorView(index);
}

void VKMPreferences::actionChangeSelectTheme(qint64 index) {
  updateThePrefDico(index, key::BackgroundColor);
  post(note::BackgroundColorChange, index);
}

// The ok flag is needed because toLongLong gives 0 on failure, which is also the first swatch.
// Text that is no number, or a number outside 0 to 4, leaves all five unmarked; "3" gives the
// states 0, 0, 0, 1, 0.
void VKMPreferences::selectColorView(const QString& index) {
  bool ok = false;
  const qint64 selected = index.toLongLong(&ok);
  for (int i = 0; i < 5; ++i) colors_[i]->setState(ok && selected == i ? 1 : 0);
}

void VKMPreferences::actionWindowColorAsMenuBar(QObject* sender) {
  actionWindowColorAsMenuBarAsBool(stateOf(sender, windowColorAsMenubar_) != 0);
}

// Switching on overwrites the stored colour: 0 for a dark menu bar, 1 for a light one. Switching
// off does not bring the earlier colour back; it only lets the swatches be clicked again.
void VKMPreferences::actionWindowColorAsMenuBarAsBool(bool on) {
  updateThePrefDico(on ? 1 : 0, key::WindowColorAsMenuBar);
  if (on) actionSelectColorFromIdentifier(isMenuBarDarkTheme() ? QStringLiteral("0") : QStringLiteral("1"));
  for (JNColorThemeButton* swatch : colors_) swatch->setEnabled(!on);
}

void VKMPreferences::actionWindowTransparency(QObject* sender) {
  const qint64 on = stateOf(sender, windowTransparency_);
  updateThePrefDico(on, key::WindowTransparency);
  // The stored colour is tested, not the marked swatch. A stored 3 falls back to 0, while 0, 1 or
  // nothing stored stay as they are. This happens before the note is posted, so its receivers find
  // a colour that translucent windows can have.
  if (on && getValueFromThePrefDico(key::BackgroundColor).toLongLong() > 1)
    actionSelectColorFromIdentifier(QStringLiteral("0"));
  // Swatches 2, 3 and 4 are hidden while translucency is on and come back when it is turned off.
  for (int i = 2; i < 5; ++i) colors_[i]->setVisible(!on);
  post(note::WindowTransparencyChange, on);
}

bool VKMPreferences::isMenuBarDarkTheme() const { return tv::Appearance::instance().isDark(); }

void VKMPreferences::themeChangedNotification() {
  if (windowColorAsMenubar_->state() == 0) return;
  // Let the new appearance settle first.
  if (themeTimer_) tv::Clock::current().cancelTimer(*themeTimer_);
  // A pending timer was cancelled above, so several changes in quick succession end in one update,
  // 0.05 seconds after the last. The QPointer covers the case that the preferences are gone by
  // then, and the handle is cleared first because the timer it names has already fired.
  themeTimer_ = tv::Clock::current().startTimer(0.05, false, [self = QPointer<VKMPreferences>(this)] {
    if (!self) return;
    self->themeTimer_.reset();
    self->windowColorUpdateAfterDelay();
  });
}

// The box is read again here, not when the timer was started, so a user who clears it in between
// is respected.
void VKMPreferences::windowColorUpdateAfterDelay() { actionWindowColorAsMenuBarAsBool(windowColorAsMenubar_->state() != 0); }

// Modes 1 and 2 are the detached and the application window; in mode 0, the drop-down panel, the
// workspace box is greyed out. Its stored value is left alone and counts again when the mode
// changes.
void VKMPreferences::updateApplicationTypeDependencies() {
  const qint64 mode = buttonDetachWindow_->indexOfSelectedItem();
  buttonVisibleInAllSpace_->setEnabled(mode == 1 || mode == 2);
}

// Read-back.

void VKMPreferences::loadPreferences() {
  // The order of the steps below matters: the translucency and menu-bar actions may rewrite the
  // stored colour, so the swatches are marked only after both have run.
  openAtLoginObj_ = std::make_unique<VKMOpenAtLogin>();
  openAtLogin_->setState(openAtLoginObj_->isAppPresentInLoginItems() ? 1 : 0);

  // The labels show the controls' own values until a stored one replaces them.
  intervalUpdateLabel_->setText(intervalText(intervalUpdate_->value()));
  windowOpacityLabel_->setText(percentText(windowOpacity_->value()));
  combinedItemsSpacingLabel_->setText(percentText(combinedItemsSpacing_->value()));

  // Opacity and interval show what is in force for the stored value, as the
  // windows and the timers use it.
  if (const QVariant v = getValueFromThePrefDico(key::SlideOpacity); v.isValid()) {
    // The signals are blocked so that showing a value does not store it again. That also silences
    // the slot that updates the label, which is why the label is set by hand afterwards.
    quietly(windowOpacity_, [&] { windowOpacity_->setValue(vkm::sliderValueInForce(vkm::kOpacityRange, v)); });
    windowOpacityLabel_->setText(percentText(windowOpacity_->value()));
  }
  if (const QVariant v = getValueFromThePrefDico(key::SlideCombinedSpacing); v.isValid()) {
    // A stored number outside the slider's range is pulled to its nearest end, so 150 shows as
    // 100, and the post below carries that limited value.
    quietly(combinedItemsSpacing_, [&] { combinedItemsSpacing_->setValue(int(v.toLongLong())); });
    combinedItemsSpacingLabel_->setText(percentText(combinedItemsSpacing_->value()));
    // The combined item takes its spacing from this post at every start.
    post(note::UpdateCombinedSpacing, double(combinedItemsSpacing_->value()));
  }
  if (const QVariant v = getValueFromThePrefDico(key::SlideInterval); v.isValid()) {
    quietly(intervalUpdate_, [&] { intervalUpdate_->setValue(vkm::sliderValueInForce(vkm::kIntervalRange, v)); });
    intervalUpdateLabel_->setText(intervalText(intervalUpdate_->value()));
    intervalUpdate_->setAccessibleName(fill(QStringLiteral("%u seconds"), intervalUpdate_->value()));
  }
  if (const QVariant v = getValueFromThePrefDico(key::MenubarHighlightType); v.isValid())
    quietly(buttonMenubarHighlightType_, [&] { buttonMenubarHighlightType_->selectItemAtIndex(v.toLongLong()); });
  // No test for a stored value is needed here: an invalid variant converts to 0, which selects the
  // first mode.
  quietly(buttonDetachWindow_, [&] {
    buttonDetachWindow_->selectItemAtIndex(getValueFromThePrefDico(key::ApplicationType).toLongLong());
  });
  if (const QVariant v = getValueFromThePrefDico(key::WindowTransparency); v.isValid())
    windowTransparency_->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // The whole action runs even when nothing is stored, so the box's built state (on) is written at
  // the first start, the swatches are hidden or shown to match, and the note goes out.
  actionWindowTransparency(windowTransparency_);
  if (const QVariant v = getValueFromThePrefDico(key::WindowColorAsMenuBar); v.isValid())
    windowColorAsMenubar_->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // Run after the translucency step, so a colour that follows the menu bar wins over the fallback
  // chosen there. It also writes the box's state when none was stored.
  actionWindowColorAsMenuBarAsBool(windowColorAsMenubar_->state() != 0);
  if (const QVariant v = getValueFromThePrefDico(key::WindowVisibleInAllSpace); v.isValid())
    buttonVisibleInAllSpace_->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // Reads the key once more because the two actions above may just have changed it; a value
  // fetched earlier could mark the wrong swatch.
  if (const QVariant v = getValueFromThePrefDico(key::BackgroundColor); v.isValid())
    selectColorView(QString::number(v.toLongLong()));
  if (const QVariant v = getValueFromThePrefDico(key::ShowWindowAtLogin); v.isValid())
    showWindowAtLogin_->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // Stored for the backup only, but the box should not contradict it.
  if (const QVariant v = getValueFromThePrefDico(key::KeepIconsInMenuBarVisible); v.isValid())
    keepIconsVisible_->setState(tv::UserDefaults::boolValue(v) ? 1 : 0);
  // The mode pop-up was set with its signals blocked, so its action did not run and the dependent
  // box has to be brought into line here.
  updateApplicationTypeDependencies();
}
