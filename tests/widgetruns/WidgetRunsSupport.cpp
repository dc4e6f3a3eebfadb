/*
 * Starts a widget program in a child process and then measures the PNG files it left behind. The
 * run strips the display settings, merges both output streams and reports success as one boolean;
 * the images are loaded afterwards by kind and family into one common pixel format. The ink
 * functions share one threshold for telling a drawn pixel from its background, while boundsWhere
 * takes its test from the caller.
 */
#include "tests/widgetruns/WidgetRunsSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <cstdlib>

namespace wr {

bool renderExtension(const QString& name, const QString& dir, const QStringList& args,
                     const QProcessEnvironment& env, QString* output) {
  QProcess p;
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  all.remove(QStringLiteral("DISPLAY"));
  all.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Inserted after the removals, so a caller can still pass a display of its own.
  all.insert(env);
  p.setProcessEnvironment(all);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(tvtest::binDir() + u'/' + name, QStringList{QStringLiteral("--render"), dir} + args);
  // Generous: the machine may be busy with other builds.
  const bool finished = p.waitForFinished(90000);
  // Read before the kill, so a run that timed out still hands over what it printed.
  if (output) *output = QString::fromLocal8Bit(p.readAll());
  if (!finished) p.kill();
  return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QImage snapshot(const QString& dir, const QString& kind, const QString& family) {
  return QImage(QDir(dir).filePath(QStringLiteral("%1-snapshot-%2.png").arg(kind, family)))
      .convertToFormat(QImage::Format_ARGB32);
}

QColor backgroundOf(const QImage& image) { return image.pixelColor(image.width() / 2, 2); }

bool isInk(QColor pixel, QColor background) {
  // Four channels differing by 15 each sum to 60 and are still background; 61 is ink.
  return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
             std::abs(pixel.blue() - background.blue()) + std::abs(pixel.alpha() - background.alpha()) >
         60;
}

QRect inkBounds(const QImage& image, const QRect& area, QColor background) {
  QRect bounds;
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (isInk(image.pixelColor(x, y), background)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

QList<std::pair<int, int>> inkBands(const QImage& image, const QRect& area, QColor background) {
  QList<std::pair<int, int>> bands;
  const QRect r = area & image.rect();
  bool inBand = false;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    bool ink = false;
    for (int x = r.left(); x <= r.right() && !ink; ++x) ink = isInk(image.pixelColor(x, y), background);
    // Ink on rows 3 to 5 and 7 gives [3, 5] and [7, 7].
    if (ink && !inBand) bands.append({y, y});
    if (ink) bands.last().second = y;
    inBand = ink;
  }
  return bands;
}

QRect boundsWhere(const QImage& image, const std::function<bool(QColor)>& match) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (match(image.pixelColor(x, y))) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace wr
