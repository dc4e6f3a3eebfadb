/*
 * Builds the fixtures the status-item tests share and reads back menu titles and pixels. Both the
 * fixture's constructor and its destructor swap the presenter of the one system status bar, so two
 * fixtures alive together would disturb each other.
 */
#include "tests/statusitems/StatusItemsSupport.h"

#include "platform/status/StatusBar.h"

namespace sitest {

tv::HeadlessPresenter* useHeadlessBar() {
  auto* presenter = new tv::HeadlessPresenter;
  tv::StatusBar::systemStatusBar()->setPresenter(presenter);
  return presenter;
}

HeadlessItem::HeadlessItem() : presenter(useHeadlessBar()) {
  item = std::make_unique<VKMMenubarItemController>();
  item->setBundleIdentifier(QStringLiteral("com.x.a"));
  item->setStatusItemContentView(bar.get());
  item->setWindowContentView(panel.get());
}

HeadlessItem::~HeadlessItem() {
  // The item goes first, while the presenter it was set up on is still installed and its views
  // still exist.
  item.reset();
  tv::StatusBar::systemStatusBar()->setPresenter(new tv::HeadlessPresenter);
}

FakeModule::FakeModule(const QString& id, double width, const QSizeF& panel, const QStringList& utilities)
    : bar_(new VKMGenericStatusbarview),
      compact_(new VKMGenericStatusbarCompactExpandedView),
      panel_(new VKMGenericStatusbarCompactExpandedView),
      menu_(std::make_unique<tv::Menu>()) {
  bundleIdentifier = id;
  bar_->setFrame(QRectF(0, 0, width, 22));
  // Half the panel's height: a 200x150 panel gives a 200x75 compact view.
  compact_->setFrame(QRectF(0, 0, panel.width(), panel.height() / 2));
  panel_->setFrame(QRectF(QPointF(0, 0), panel));
  for (const QString& t : utilities) menu_->addItem(t, nullptr, QByteArray());
}

FakeModule::~FakeModule() {
  // The pointers are QPointers, null once a view was destroyed elsewhere, so nothing is deleted
  // twice.
  delete bar_;
  delete compact_;
  delete panel_;
}

QStringList titles(const tv::Menu* menu) {
  QStringList out;
  if (!menu) return out;
  for (const tv::MenuItem* item : menu->items()) out << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
  return out;
}

QColor pixelAt(const QImage& image, double x, double y) {
  const qreal r = image.devicePixelRatio();
  // Truncates after scaling: at ratio 2, point (7.5, 4) reads pixel (15, 8).
  return image.pixelColor(int(x * r), int(y * r));
}

}  // namespace sitest
