#pragma once
// A module's menu-bar view in the compact form that reads in a tray's square:
// its gauge when it shows one, else its value text, else the whole view, cut to
// what it draws and fitted into the square. Trays that show labels get the
// view's texts beside it. A module's own gauge or value text counts as one when
// the widget carries the dynamic property "vkmCompactGauge" or "vkmCompactText".
#include <QImage>
#include <QString>

class QWidget;

namespace VKMCompactForm {

// The part of `view` that the square shows.
QWidget* compactPart(QWidget* view);
// That part rendered at a ratio into a square of `side` points.
QImage render(QWidget* view, qreal devicePixelRatio, double side = 22.0);
// The view's shown texts (values and module names), left to right.
QString texts(QWidget* view);
// The nearest tool tip of the view and its widgets.
QString toolTip(QWidget* view);

}  // namespace VKMCompactForm
