#pragma once
// The one rule for where a module goes among the others, in the status bar
// and in the combined item and window: where the next start will put it. A
// start lays out the modules a stored order names (the user's, by dragging)
// in that order, then the others in the order it loads them (bundle by
// bundle, by name). A module that comes while the application runs (switched
// on, or moved into the combined item) goes to that place at once, so what
// the user sees survives a restart.
#include <QString>
#include <QStringList>
#include <limits>

namespace VKMModuleOrder {

// After every module a start loads.
inline constexpr int Unknown = std::numeric_limits<int>::max();

// The module's place in `loaded`, the order a start loads modules in;
// Unknown for one it does not load (after all of them, in the order they come).
int rank(const QString& id, const QStringList& loaded);

// Where `id` goes in `order`: after every module that comes before it by the
// rule (`stored` first, by its place there; then by rank), before the first
// that comes after it; among equals, last.
qsizetype placeOf(const QString& id, const QStringList& order, const QStringList& stored, const QStringList& loaded);

}  // namespace VKMModuleOrder
