#pragma once
// Whether a settings pane shows every title whole: each control at least as
// wide as its title needs at its font, inside the pane, and clear of the
// controls of its row.
#include "common/kit/VKMPaneFit.h"
#include "platform/gui/View.h"

#include <gtest/gtest.h>
#include <QFont>
#include <QRectF>
#include <QWidget>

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

}  // namespace tvtest
