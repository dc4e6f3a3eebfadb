// Draws the colour-wheel picture of the colour well's button:
// tvcolorwheel <folder> writes KPColorWheel.png (15 x 15) and its @2x sibling.
// The committed pictures in common/resources were made with it.
#include <QConicalGradient>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTextStream>

namespace {
QImage wheel(int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(side / 2.0, side / 2.0);
  // Leaves room for the outline: at side 15 the radius is 7 and the pen 0.5 wide, so the rim ends
  // at 7.25, inside the 7.5 available.
  const double r = side / 2.0 - side / 30.0;
  QConicalGradient hues(c, 0);
  // The modulo gives the last stop the hue of the first, red, so the circle closes without a seam.
  for (int i = 0; i <= 6; ++i) hues.setColorAt(i / 6.0, QColor::fromHsvF(float(i % 6) / 6.0f, 1, 1));
  p.setPen(Qt::NoPen);
  p.setBrush(hues);
  p.drawEllipse(c, r, r);
  // White fading to transparent at the rim turns the pure hues paler towards the centre.
  QRadialGradient white(c, r);
  white.setColorAt(0, QColor(255, 255, 255, 255));
  white.setColorAt(1, QColor(255, 255, 255, 0));
  p.setBrush(white);
  p.drawEllipse(c, r, r);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 60), side / 30.0));
  p.drawEllipse(c, r, r);
  return image;
}
}  // namespace

int main(int argc, char** argv) {
  // Must run before QGuiApplication is constructed, which picks the platform then; offscreen lets
  // the tool work without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  const bool ok = wheel(15).save(out + "/KPColorWheel.png") && wheel(30).save(out + "/KPColorWheel@2x.png");
  QTextStream(ok ? stdout : stderr) << (ok ? "written to " : "cannot write to ") << out << '\n';
  return ok ? 0 : 1;
}
