/*
 * Gives each module id a pair to sort by and finds its insertion index with a linear scan; nothing
 * is kept between calls.
 */
#include "app/core/VKMModuleOrder.h"

#include <utility>

namespace VKMModuleOrder {

namespace {
// Stored ones first, by their place there; then by rank.
std::pair<int, int> key(const QString& id, const QStringList& stored, const QStringList& loaded) {
  const qsizetype at = stored.indexOf(id);
  if (at >= 0) return {0, int(at)};
  return {1, rank(id, loaded)};
}
}  // namespace

int rank(const QString& id, const QStringList& loaded) {
  const qsizetype at = loaded.indexOf(id);
  return at < 0 ? Unknown : int(at);
}

qsizetype placeOf(const QString& id, const QStringList& order, const QStringList& stored, const QStringList& loaded) {
  const auto mine = key(id, stored, loaded);
  // With stored [b], loaded [a, b, c] and order [b, c], a has {1, 0}: b's {0, 0} is not greater,
  // c's {1, 2} is, so 1 is returned.
  for (qsizetype i = 0; i < order.size(); ++i)
    if (key(order[i], stored, loaded) > mine) return i;
  return order.size();
}

}  // namespace VKMModuleOrder
