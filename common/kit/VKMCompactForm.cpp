/*
 * Reduces a module's view to an image for a tray square and to words for labels and tool tips.
 * compactPart picks the widget to draw, and render paints it and passes the image to
 * tv::StatusItem for fitting, while the text functions gather strings from matching widgets and
 * order them by position. Widget kinds are recognised by class name, dynamic property or invokable
 * method, so renaming one of those breaks a match without a compile error.
 */
#include "common/kit/VKMCompactForm.h"

#include <QLineEdit>
#include <QPainter>
#include <QQueue>
#include <QWidget>
#include <algorithm>

#include "platform/status/StatusItem.h"

namespace VKMCompactForm {

namespace {
// isVisibleTo asks whether the widget would show if `view` did, so this works even while the view
// itself is hidden.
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
      // A hidden or zero-sized child is dropped with its whole subtree, so nothing below it can
      // match.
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
    // Trimming removes the joining space when one half is empty: "12" and "" give "12".
    return (up + u' ' + down).trimmed();
  }
  if (w->inherits("VKMModuleNameStatusBarView")) return w->property("threeLetterName").toString();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  // A widget marked as value text that is neither a line edit nor one of the classes above yields
  // nothing, and joinedTexts skips it.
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
  // The lookup compares the whole normalized signature, so the method must be invokable and take
  // exactly two doubles. A null image from it falls through to the general drawing below.
  if (view && view->metaObject()->indexOfMethod("renderCompact(double,double)") >= 0) {
    QImage own;
    QMetaObject::invokeMethod(view, "renderCompact", Qt::DirectConnection, Q_RETURN_ARG(QImage, own),
                              Q_ARG(double, ratio), Q_ARG(double, side));
    if (!own.isNull()) return own;
  }
  QWidget* part = compactPart(view);
  if (!part) return tv::StatusItem::fitIntoSquare(QImage(), side);
  // The image is sized in device pixels, and its pixel ratio lets the painter work in points: a 30
  // by 22 part at ratio 2 gives 60 by 44 pixels. A new QImage holds uninitialised memory, hence
  // the transparent fill.
  QImage image(part->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    // DrawChildren without DrawWindowBackground keeps the part's background transparent. The
    // enclosing block ends the painter before the image is used.
    part->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  return tv::StatusItem::fitIntoSquare(image, side);
}

namespace {
// The texts of the view's widgets that `matches`, left to right.
QString joinedTexts(QWidget* view, bool (*matches)(const QObject*), bool hiddenToo) {
  QList<QPair<int, QString>> found;
  const QList<QWidget*> all = view->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!matches(w)) continue;
    if (!shown(w, view) && !(hiddenToo && w->width() > 0)) continue;
    const QString text = textOf(w).trimmed();
    // Positions are mapped into the view's coordinates because a nested widget's own x is relative
    // to its parent. With "CPU" at 40 and "12%" at 0 the result is "12% CPU"; the stable sort
    // keeps the found order for equal x.
    if (!text.isEmpty()) found.append({w->mapTo(view, QPoint(0, 0)).x(), text});
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList out;
  for (const auto& [x, text] : found) out << text;
  return out.join(u' ');
}

// Names count for texts() only; toolTip() matches value texts alone, since describe() puts the
// name in front itself.
bool isTextOrName(const QObject* o) { return isValueText(o) || o->inherits("VKMModuleNameStatusBarView"); }

QString ownToolTip(QWidget* view) {
  if (!view->toolTip().isEmpty()) return view->toolTip();
  const QList<QWidget*> all = view->findChildren<QWidget*>();
  for (QWidget* w : all)
    if (shown(w, view) && !w->toolTip().isEmpty()) return w->toolTip();
  return {};
}
}  // namespace

QString texts(QWidget* view) { return view ? joinedTexts(view, isTextOrName, false) : QString(); }

QString toolTip(QWidget* view) {
  if (!view) return {};
  if (QString own = ownToolTip(view); !own.isEmpty()) return own;
  if (view->metaObject()->indexOfMethod("trayToolTip()") >= 0) {
    QString tip;
    QMetaObject::invokeMethod(view, "trayToolTip", Qt::DirectConnection, Q_RETURN_ARG(QString, tip));
    if (!tip.isEmpty()) return tip;
  }
  if (QString shownValues = joinedTexts(view, isValueText, false); !shownValues.isEmpty()) return shownValues;
  // A gauge alone in the bar: the value its text keeps while hidden.
  return joinedTexts(view, isValueText, true);
}

QString describe(QWidget* view, const QString& name) {
  if (!view) return {};
  // Checked before toolTip(), which would return the same tip without telling that it came from a
  // widget, and the name would then be put in front of it.
  if (QString own = ownToolTip(view); !own.isEmpty()) return own;
  const QString value = toolTip(view);
  if (value.isEmpty() || name.isEmpty()) return value.isEmpty() ? name : value;
  // A value of several lines names its parts: the name heads it.
  return name + (value.contains(u'\n') ? QStringLiteral("\n") : QStringLiteral(": ")) + value;
}

}  // namespace VKMCompactForm
