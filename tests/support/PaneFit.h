#pragma once
// Whether a settings pane shows every title whole: each control at least as
// wide as its title needs at its font, inside the pane, and clear of the
// controls of its row. And whether each colour well shows its whole control.
#include "common/kit/KPColorWell.h"
#include "common/kit/VKMPaneFit.h"
#include "platform/gui/View.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QWidget>
#include <algorithm>

namespace tvtest {

inline void expectPaneFits(QWidget* pane, const std::string& what) {
  ASSERT_TRUE(pane) << what;
  QList<QWidget*> controls;
  for (QObject* child : pane->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && !w->isHidden()) controls << w;
  for (QWidget* c : controls) {
    const QRectF f = tv::View::frameOf(c);
    const QString name = QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ') +
                         (c->property("title").isValid() ? c->property("title").toString()
                                                         : c->property("stringValue").toString());
    EXPECT_GE(f.width() + 0.5, vkm::pane::requiredWidth(c)) << what << ": " << qPrintable(name);
    EXPECT_LE(f.right(), pane->width() + 0.5) << what << ": " << qPrintable(name);
    for (QWidget* o : controls) {
      if (o == c) continue;
      const QRectF g = tv::View::frameOf(o);
      const bool sameRow = f.top() < g.bottom() && g.top() < f.bottom();
      const bool sameColumn = f.left() < g.right() && g.left() < f.right();
      // Controls that share a frame on purpose (one shown at a time) are not a clash.
      if (sameRow && sameColumn && f != g)
        ADD_FAILURE() << what << ": " << qPrintable(name) << " overlaps " << o->metaObject()->className();
    }
  }
}

// A settings pane as the host measures it (polished), then with a font a
// quarter larger (a desktop at 1.25x): every title whole both times.
inline void expectPaneFitsAtBothSizes(QWidget* pane) {
  ASSERT_TRUE(pane);
  pane->ensurePolished();
  expectPaneFits(pane, "default font");
  const QFont normal = pane->font();
  QFont big = normal;
  big.setPointSizeF(big.pointSizeF() > 0 ? big.pointSizeF() * 1.25 : 12.5);
  pane->setFont(big);
  expectPaneFits(pane, "1.25x");
  pane->setFont(normal);
}

// Each colour well of the pane holds its button, the one that opens the colour
// panel: the button lies inside the well, and the pane, rendered, shows the
// button's colour wheel where the button is.
inline void expectWellsHoldTheirButtons(QWidget* pane, qsizetype wellsExpected) {
  ASSERT_TRUE(pane);
  pane->ensurePolished();
  const QList<KPColorWell*> wells = pane->findChildren<KPColorWell*>();
  EXPECT_EQ(wells.size(), wellsExpected);
  const QImage image = tv::renderToImage(pane, 1);
  for (KPColorWell* well : wells) {
    const QRectF button = well->controlButtonFrame();  // y upwards, in the well
    EXPECT_LE(button.right(), well->width())
        << "well " << well->width() << " wide; its button ends at " << button.right();
    EXPECT_LE(button.bottom(), well->height())
        << "well " << well->height() << " high; its button's top at " << button.bottom();
    // The wheel fills the button inset by 3; in the pane's pixels, y down.
    const QRect at = well->geometry();
    const QRect wheel = QRectF(at.x() + button.x() + 3, at.y() + well->height() - button.bottom() + 3,
                               button.width() - 6, button.height() - 6)
                            .toRect();
    int coloured = 0;
    for (int y = wheel.top(); y <= wheel.bottom(); ++y)
      for (int x = wheel.left(); x <= wheel.right(); ++x) {
        if (!image.rect().contains(x, y)) continue;
        const QColor c = image.pixelColor(x, y);
        const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
        if (c.alpha() > 200 && spread > 60) ++coloured;
      }
    EXPECT_GT(coloured, wheel.width() * wheel.height() / 4)
        << "the pane shows " << coloured << " coloured pixels of the wheel at " << wheel.x() << "," << wheel.y();
  }
}

}  // namespace tvtest
