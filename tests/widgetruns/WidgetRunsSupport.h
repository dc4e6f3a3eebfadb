#pragma once
// Running a widget extension's --render as its own process, and reading the
// images it wrote: where the ink is, bands of text, runs of a colour.
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

namespace wr {

// Runs build/bin/NAME --render DIR ARGS... with `env` added to the test's
// environment; true when it exited 0. `output` gets both streams.
bool renderExtension(const QString& name, const QString& dir, const QStringList& args,
                     const QProcessEnvironment& env, QString* output);

// DIR/KIND-snapshot-FAMILY.png.
QImage snapshot(const QString& dir, const QString& kind, const QString& family);

// The colour at the image's centre column, just inside its top edge (the
// widget background, below the rounded corners).
QColor backgroundOf(const QImage& image);

// Pixels of `area` that differ from `background` by more than a little.
bool isInk(QColor pixel, QColor background);
QRect inkBounds(const QImage& image, const QRect& area, QColor background);

// Runs of rows of `area` holding ink: one per line of text, as [top, bottom].
QList<std::pair<int, int>> inkBands(const QImage& image, const QRect& area, QColor background);

// The bounds of the pixels that satisfy `match`.
QRect boundsWhere(const QImage& image, const std::function<bool(QColor)>& match);

}  // namespace wr
