/*
 * Solves the hash for its last byte: for each four-character prefix, in alphabet order, it works
 * out which fifth byte lands in the bucket of "aaaaa" and keeps the key if that byte is in the
 * alphabet. One hash per prefix is enough, and the same count gives the same keys on each run.
 */
#include "tests/support/CollidingKeys.h"

namespace tvtest {
namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kLetters = int(sizeof kAlphabet) - 1;
constexpr unsigned kBuckets = 4096;

unsigned djb2(const QByteArray& key) {
  unsigned h = 5381;
  for (const char c : key) h = h * 33 + static_cast<unsigned>(static_cast<signed char>(c));
  return h;
}

}  // namespace

unsigned djb2Bucket(const QByteArray& key) { return djb2(key) % kBuckets; }

QStringList collidingKeys(int count) {
  // Three letters chosen freely, a fourth, and the fifth that completes the
  // bucket when it is a letter or digit: about one in 66 tries.
  int position[128] = {};
  // -1 marks a byte outside the alphabet; 0 would not do, as it is the index of 'a'.
  for (int i = 0; i < 128; ++i) position[i] = -1;
  for (int i = 0; i < kLetters; ++i) position[int(kAlphabet[i])] = i;
  const unsigned target = djb2Bucket("aaaaa");
  QStringList keys;
  keys.reserve(count);
  QByteArray key(5, 'a');
  for (int a = 0; a < kLetters && keys.size() < count; ++a)
    for (int b = 0; b < kLetters && keys.size() < count; ++b)
      for (int c = 0; c < kLetters && keys.size() < count; ++c)
        for (int d = 0; d < kLetters && keys.size() < count; ++d) {
          key[0] = kAlphabet[a], key[1] = kAlphabet[b], key[2] = kAlphabet[c], key[3] = kAlphabet[d];
          const unsigned h4 = djb2(key.left(4));
          // The subtraction may wrap, but 4096 divides 2^32, so the remainder stays right. Prefix
          // "aaaa" gives 97, 'a', so "aaaaa" is the first key.
          const unsigned last = (target - h4 * 33) % kBuckets;
          if (last >= 128 || position[last] < 0) continue;
          key[4] = char(last);
          keys << QString::fromLatin1(key);
        }
  return keys;
}

}  // namespace tvtest
