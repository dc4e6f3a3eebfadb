#include "common/kit/VKMCompactForm.h"

#include <QLineEdit>
#include <QPainter>
#include <QQueue>
#include <QWidget>
#include <algorithm>

#include "platform/status/StatusItem.h"

namespace VKMCompactForm {

namespace {
bool shown(const QWidget* w, const QWidget* view) {
  return w->isVisibleTo(view) && w->width() > 0 && w->height() > 0;
}

// A module view marks a part of its own with the dynamic properties
// "vkmCompactGauge" (it stands for the gauge) or "vkmCompactText" (a value text).
bool isGauge(const QObject* o) {
  return o->inherits("VKMGaugeViewMultiple") || o->inherits("VKMGaugeview") || o->property("vkmCompactGauge").toBool();
}
bool isValueText(const QObject* o) {
  return o->inherits("VKMMenuBarText") || o->inherits("VKMMenuBarDoubleText") || o->property("vkmCompactText").toBool();
}

// The outermost shown descendant that matches, breadth first (a row of gauges
// before one of its gauges).
QWidget* outermost(QWidget* view, bool (*matches)(const QObject*)) {
  QQueue<QWidget*> queue;
  queue.enqueue(view);
  while (!queue.isEmpty()) {
    QWidget* w = queue.dequeue();
    for (QObject* child : w->children()) {
      auto* c = qobject_cast<QWidget*>(child);
      if (!c || !shown(c, view)) continue;
      if (matches(c)) return c;
      queue.enqueue(c);
    }
  }
  return nullptr;
}

QString textOf(const QWidget* w) {
  if (w->inherits("VKMMenuBarDoubleText")) {
    const QString up = w->property("textStringUp").toString(), down = w->property("textStringDown").toString();
    return (up + u' ' + down).trimmed();
  }
  if (w->inherits("VKMModuleNameStatusBarView")) return w->property("threeLetterName").toString();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  return {};
}
}  // namespace

QWidget* compactPart(QWidget* view) {
  if (!view) return nullptr;
  if (QWidget* gauge = outermost(view, isGauge)) return gauge;
  if (QWidget* text = outermost(view, isValueText)) return text;
  return view;
}

QImage render(QWidget* view, qreal ratio, double side) {
  QWidget* part = compactPart(view);
  if (!part) return tv::StatusItem::fitIntoSquare(QImage(), side);
  QImage image(part->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    part->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return tv::StatusItem::fitIntoSquare(image, side);
}

QString texts(QWidget* view) {
  if (!view) return {};
  QList<QPair<int, QString>> found;
  const QList<QWidget*> all = view->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!shown(w, view)) continue;
    if (!isValueText(w) && !w->inherits("VKMModuleNameStatusBarView")) continue;
    const QString text = textOf(w).trimmed();
    if (!text.isEmpty()) found.append({w->mapTo(view, QPoint(0, 0)).x(), text});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList out;
  for (const auto& [x, text] : found) out << text;
  return out.join(u' ');
}

QString toolTip(QWidget* view) {
  if (!view) return {};
  if (!view->toolTip().isEmpty()) return view->toolTip();
  const QList<QWidget*> all = view->findChildren<QWidget*>();
  for (QWidget* w : all)
    if (shown(w, view) && !w->toolTip().isEmpty()) return w->toolTip();
  return {};
}

}  // namespace VKMCompactForm
