/*
 * Builds the surroundings in which the combined views are tested: stored settings, modules with
 * easily recognised pixels, and a live controller. A test stores its settings first, then creates
 * a Harness, which installs the headless presenter, and calls start() to create the modules and
 * hand them to the controller. The lookups go through that controller, so they are valid only
 * after start(). Checks then read view positions or sample colours from the rendered image.
 */
#include "tests/combined/CombinedSupport.h"

#include "common/modules/VKMUserDefaults.h"
#include "platform/status/StatusBar.h"

namespace cmbtest {

ColourBar::ColourBar(double width, const QColor& c) : colour(c) { setFrame(QRectF(0, 0, width, 22)); }

// Fills the full bounds whatever part is dirty. Assigning colour requests no repaint, so a new
// colour shows only at the next drawing.
void ColourBar::drawRect(tv::Painter& painter, const QRectF&) {
  ++paints;
  painter.fillRect(bounds(), colour);
}

ColourModule::ColourModule(const QString& id, double width, const QColor& colour, const QSizeF& panel, bool withMenu)
    : bar_(new ColourBar(width, colour)), panel_(new VKMGenericStatusbarCompactExpandedView) {
  bundleIdentifier = id;
  panel_->setFrame(QRectF(QPointF(0, 0), panel));
  if (withMenu) {
    menu_ = std::make_unique<tv::Menu>();
    menu_->addItem(QStringLiteral("Reset"), nullptr, QByteArray());
  }
}

// The views are held by QPointer: one already destroyed with its parent reads as null here, and
// deleting null does nothing.
ColourModule::~ColourModule() {
  delete bar_;
  delete panel_;
}

void setCombined(const QStringList& ids, const QStringList& hidden) {
  QVariantMap status;
  // Only ids get entries; an id found in hidden alone is ignored.
  for (const QString& id : ids)
    status.insert(id, QVariantMap{{"moduleStatus", qint64(0)}, {"showInMenuBar", !hidden.contains(id)}});
  VKMUserDefaults::updateThePrefDicoWithObject(status, QStringLiteral("moduleStatus"));
}

void storeOrder(const char* key, const QStringList& ids) {
  QVariantList list;
  for (const QString& id : ids) list.append(id);
  VKMUserDefaults::updateThePrefDicoWithObject(list, QString::fromLatin1(key));
}

QStringList storedOrder(const char* key) {
  QStringList out;
  for (const QVariant& v : VKMUserDefaults::getValueFromThePrefDico(QString::fromLatin1(key)).toList())
    out.append(v.toString());
  return out;
}

Harness::Harness(qreal ratio) : ratio_(ratio) {
  presenter = new tv::HeadlessPresenter(nullptr, ratio);
  tv::StatusBar::systemStatusBar()->setPresenter(presenter);
}

Harness::~Harness() {
  // The controller goes first because its module table holds plain pointers to these modules.
  combo.reset();
  modules.clear();
  tvtest::spin(0);
}

void Harness::start(const QStringList& ids, const QList<double>& widths, bool withMenus) {
  ids_ = ids;
  widths_ = widths;
  withMenus_ = withMenus;
  static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
  combo = std::make_unique<VKMComboController>();
  combo->init();
  QVariantMap table;
  for (int i = 0; i < ids.size(); ++i) {
    // A missing width falls back to 30. The panel field is read here, so set it before start();
    // left unset it is invalid, and the third module gets 260 x 60.
    modules.push_back(std::make_unique<ColourModule>(ids[i], widths.value(i, 30), colours[i % 5], panel.isValid() ? panel : QSizeF(260, 40 + 10 * i),
                                                     withMenus));
    table.insert(ids[i], QVariant::fromValue<QObject*>(modules.back().get()));
  }
  combo->setModules(table);
  for (const QString& id : ids) combo->addModule(id);
}

void Harness::restart() {
  combo.reset();
  modules.clear();
  tvtest::spin(0);
  // The arguments are the members themselves, so they must not be cleared before this call.
  start(ids_, widths_, withMenus_);
}

ColourModule* Harness::module(const QString& id) const {
  for (const auto& m : modules)
    if (m->bundleIdentifier == id) return m.get();
  return nullptr;
}

VKMCombinedStatusItemView* Harness::statusView() const {
  return qobject_cast<VKMCombinedStatusItemView*>(combo->combinedStatusItemView());
}

VKMCombinedWindowView* Harness::windowView() const {
  return qobject_cast<VKMCombinedWindowView*>(combo->combinedWindowView());
}

VKMMenubarItemController* Harness::combinedItem() const {
  return combo->comboForIdentifier(QString::fromLatin1(VKMComboController::CombinedIdentifier));
}

tv::StatusItem* Harness::statusItem() const {
  VKMMenubarItemController* item = combinedItem();
  return item ? item->menubarStatusItem() : nullptr;
}

// Each id must belong to a started module, since the lookup result is used unchecked.
QList<double> originsOf(const Harness& h, const QStringList& ids) {
  QList<double> out;
  for (const QString& id : ids) out.append(tv::View::frameOf(h.module(id)->bar()).x());
  return out;
}

// Takes x and y in points: at 2x, (5, 11) reads pixel (10, 22).
QColor colourAt(const QImage& image, double x, double y) {
  const qreal r = image.devicePixelRatio();
  return image.pixelColor(int(x * r), int(y * r));
}

}  // namespace cmbtest
