#include "app/core/VKMWindowPlacement.h"

#include <QRegularExpression>

namespace VKMWindowPlacement {

QRectF designRect(const QRectF& r, const QRectF& primary) {
  const double bottom = primary.y() + primary.height();
  return QRectF(r.x(), bottom - (r.y() + r.height()), r.width(), r.height());
}

QRectF qtRect(const QRectF& r, const QRectF& primary) {
  const double bottom = primary.y() + primary.height();
  return QRectF(r.x(), bottom - (r.y() + r.height()), r.width(), r.height());
}

QPointF designPoint(const QPointF& p, const QRectF& primary) {
  return QPointF(p.x(), primary.y() + primary.height() - p.y());
}

std::optional<Screen> screenContaining(const QList<Screen>& screens, const QPointF& point) {
  for (const Screen& s : screens) {
    const QRectF& f = s.frame;
    // Edges count as inside: the strip's anchor lies on its bottom edge.
    if (point.x() >= f.left() && point.x() <= f.right() && point.y() >= f.top() && point.y() <= f.bottom()) return s;
  }
  return std::nullopt;
}

QRectF dropDownFrame(const Screen& screen, const QRectF& frame, const Anchor& anchor, double menubarHeight) {
  QRectF r = frame;
  const QRectF& s = screen.frame;
  const double screenTop = s.y() + s.height();
  if (anchor.point) {
    const QPointF a = *anchor.point;
    const QRectF& v = screen.visibleFrame.isEmpty() ? s : screen.visibleFrame;
    if (a.y() >= s.y() + s.height() / 2) {
      const double top = std::min(a.y(), v.y() + v.height());
      r.moveTop(top - r.height() - 1);
    } else {
      const double bottom = std::max(a.y(), v.y());
      r.moveTop(bottom + 1);
    }
  } else {
    r.moveTop(screenTop - r.height() - menubarHeight - 1);
  }
  const QRectF& item = anchor.itemFrame;
  if (s.x() + s.width() - 5 > item.x() + r.width())
    r.moveLeft(item.x() - 2);
  else
    r.moveLeft(item.x() + item.width() - r.width());
  return r;
}

QRectF constrainFrameRect(const QRectF& f, const QRectF& platform, qint64 mode, const QRectF& v, int screenCount,
                          const std::optional<Screen>& dropDownScreen, const Anchor& anchor) {
  if (mode == 2) return platform;
  QRectF r = platform;
  const double top = r.y() + f.height();
  if (top < v.y())
    r.moveTop(v.y() - f.height());
  else if (top > v.y() + v.height())
    r.moveTop(v.y() + v.height() - f.height());
  if (mode != 0 && screenCount == 1) {
    const double right = r.x() + f.width();
    if (right < v.x())
      r.moveLeft(v.x() - f.width());
    else if (right > v.x() + v.width())
      r.moveLeft(v.x() + v.width() - f.width());
    if (!r.intersects(v)) {
      // Centred in the usable area's size; its origin is deliberately not added.
      r.moveLeft((v.width() - r.width()) * 0.5);
      r.moveTop((v.height() - r.height()) * 0.5);
    }
  }
  if (mode == 0 && dropDownScreen && dropDownScreen->frame.height() != 0)
    r = dropDownFrame(*dropDownScreen, r, anchor);
  return r;
}

std::optional<QPointF> restoredOrigin(const QRectF& remembered, const QRectF& current, const QList<Screen>& screens) {
  if (remembered.intersects(current)) return std::nullopt;
  for (const Screen& s : screens)
    if (s.frame.intersects(remembered)) return remembered.topLeft();
  return std::nullopt;
}

QRectF moveFrame(const QRectF& frame, const QRectF& from, const QRectF& to) {
  const float relX = from.width() != 0 ? float((frame.x() - from.x()) / from.width()) : 0.0f;
  const float frameTop = float(frame.y() + frame.height());
  const float relTop = from.height() != 0 ? float((frameTop - from.y()) / from.height()) : 0.0f;
  float x = float(to.x()) + relX * float(to.width());
  const float newTop = float(to.y()) + relTop * float(to.height());
  const float w = float(frame.width());
  const float h = float(frame.height());
  if (x + w > float(to.x() + to.width())) x = float(to.x() + to.width()) - w - 5.0f;
  return QRectF(x, newTop - h, w, h);
}

QString stringFromRect(const QRectF& r) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}")
      .arg(QString::number(r.x(), 'g', 15), QString::number(r.y(), 'g', 15), QString::number(r.width(), 'g', 15),
           QString::number(r.height(), 'g', 15));
}

std::optional<QRectF> rectFromString(const QString& text) {
  static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
  static const QRegularExpression allowed(QStringLiteral("^[\\s{},0-9eE.+-]*$"));
  if (!allowed.match(text).hasMatch()) return std::nullopt;
  QList<double> values;
  auto it = number.globalMatch(text);
  while (it.hasNext()) values.append(it.next().captured(0).toDouble());
  if (values.size() != 4) return std::nullopt;
  return QRectF(values[0], values[1], values[2], values[3]);
}

std::optional<QRectF> reAdjustSavedFrameWithCurrentHeight(const QString& text) {
  std::optional<QRectF> r = rectFromString(text);
  if (r) r->setWidth(kRestoredWidth);
  return r;
}

double cornerRadius(qint64 mode) { return mode == 0 ? 6.0 : 10.0; }

}  // namespace VKMWindowPlacement
