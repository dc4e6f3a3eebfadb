#pragma once
// A module's menu-bar view in the compact form that reads in a tray's square:
// its gauge when it shows one, else its value text, else the whole view, cut to
// what it draws and fitted into the square. Trays that show labels get the
// view's texts beside it. A module's own gauge or value text counts as one when
// the widget carries the dynamic property "vkmCompactGauge" or "vkmCompactText".
// A view with a compact form of its own answers `renderCompact(double ratio,
// double side)` (a QImage) by name, and one whose value is not in its texts
// answers `trayToolTip()` (a QString).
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
// What the view shows, in words: its own tool tip (or its nearest widget's),
// else what it answers to `trayToolTip()`, else its value texts (those it
// shows, else those it keeps hidden).
QString toolTip(QWidget* view);
// What a tray's tool tip says of a module: the view's own tool tip as it
// stands (it names its value), else "name: value" (the name on a line of its
// own above a value of several lines), else the name.
QString describe(QWidget* view, const QString& name);

}  // namespace VKMCompactForm
