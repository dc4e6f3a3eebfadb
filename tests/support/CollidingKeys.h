#pragma once
// Dictionary keys that all fall into one bucket of a hash table of 4,096
// buckets hashed with djb2 (h = h * 33 + byte, from 5381): the worst case for
// a reader or writer that files keys that way.
#include <QStringList>

namespace tvtest {

// `count` distinct keys of five letters or digits, all of one djb2 bucket.
QStringList collidingKeys(int count);
// The bucket a key falls into.
unsigned djb2Bucket(const QByteArray& key);

}  // namespace tvtest
