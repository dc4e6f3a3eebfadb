// The about panel's sheets: every mini-icon, and the round link buttons as
// they are and under the pointer.
#include "app/services/YRAboutButton.h"
#include "app/services/YRMiniIconsPaths.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace {

// The 24 mini-icons, upright (y flipped), 48 points each, with their index.
class MiniIcons : public QWidget {
 public:
  MiniIcons() { setFixedSize(8 * 64, 3 * 76); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(246, 246, 246));
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i) {
      // Cells are 64 by 76 points, eight to a row. Icon 10 lands in column 2, row 1, so its origin
      // is (136, 82).
      const QPointF origin(8 + (i % 8) * 64, 6 + (i / 8) * 76);
      p.setPen(QColor(60, 60, 60));
      p.drawText(QRectF(origin.x(), origin.y() + 50, 48, 16), Qt::AlignCenter, QString::number(i));
      std::optional<YRBezierPath> path = YRMiniIconsPaths::bezierPathFor(i);
      // The index is already drawn, so an icon without a path leaves a numbered empty cell.
      if (!path) continue;
      path->transformScaleXBy(2, 2);
      QPainterPath shape = path->qtPath();
      p.save();
      // Puts the origin at the foot of the 48-point square and turns y upward for the path. The
      // number has to be drawn before this, or it would come out mirrored, and the restore below
      // puts the next cell back upright.
      p.translate(origin.x(), origin.y() + 48);
      p.scale(1, -1);
      p.setPen(QPen(QColor(200, 200, 200), 0));
      p.drawRect(QRectF(0, 0, 48, 48));
      p.fillPath(shape, QColor(30, 30, 30));
      p.restore();
    }
  }
};

}  // namespace

void renderAbout(const std::function<void(QWidget*, const QString&)>& save) {
  MiniIcons icons;
  save(&icons, QStringLiteral("mini-icons"));

  QWidget sheet;
  sheet.setFixedSize(4 * 56 + 16, 2 * 56 + 16);
  QPalette palette = sheet.palette();
  palette.setColor(QPalette::Window, Qt::white);
  sheet.setPalette(palette);
  sheet.setAutoFillBackground(true);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 4; ++i) {
      auto* button = new YRAboutButton(200 + i, &sheet);
      button->setGeometry(16 + i * 56, 16 + row * 56, 40, 40);
      // No pointer is involved: calling the handler directly puts the second row in its hover
      // look.
      if (row == 1) button->mouseEntered();
    }
  }
  save(&sheet, QStringLiteral("about-buttons"));
}
