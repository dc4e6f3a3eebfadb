#include "tests/support/BinaryPlist.h"
#include "tests/support/CollidingKeys.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

namespace tvtest {
namespace {

QByteArray bigEndian(quint64 value, int bytes) {
  QByteArray out(bytes, '\0');
  for (int i = 0; i < bytes && i < 8; ++i) out[bytes - 1 - i] = char(value >> (8 * i));
  return out;
}

}  // namespace

QByteArray BinaryPlist::build(const QList<QByteArray>& objects) const {
  QByteArray out = "bplist00";
  QList<quint64> offsets;
  for (const QByteArray& o : objects) {
    offsets << quint64(out.size());
    out += o;
  }
  const quint64 table = quint64(out.size());
  for (quint64 o : offsets) out += bigEndian(o, offsetSize_);
  QByteArray trailer(6, '\0');
  trailer += char(offsetSize_);
  trailer += char(refSize_);
  trailer += bigEndian(quint64(objects.size()), 8) + bigEndian(0, 8) + bigEndian(table, 8);
  return out + trailer;
}

QByteArray BinaryPlist::marker(int kind, quint64 length, int lengthBytes) {
  if (length < 15 && lengthBytes == 0) return QByteArray(1, char((kind << 4) | int(length)));
  if (lengthBytes == 0) lengthBytes = 4;
  int log2 = 0;
  while ((1 << log2) < lengthBytes) ++log2;
  return QByteArray(1, char((kind << 4) | 0xF)) + char(0x10 | log2) + bigEndian(length, lengthBytes);
}

QByteArray BinaryPlist::refs(const QList<quint64>& to) const {
  QByteArray out;
  for (quint64 r : to) out += bigEndian(r, refSize_);
  return out;
}

QByteArray BinaryPlist::arrayOf(const QList<quint64>& to, int lengthBytes) const {
  return marker(0xA, quint64(to.size()), lengthBytes) + refs(to);
}

QByteArray BinaryPlist::dictOf(const QList<quint64>& keys, const QList<quint64>& values) const {
  return marker(0xD, quint64(keys.size())) + refs(keys) + refs(values);
}

QByteArray BinaryPlist::chain(int depth, bool cycle) const {
  QList<QByteArray> objects;
  for (int i = 0; i < depth; ++i) {
    const bool last = i == depth - 1;
    objects << (last && !cycle ? arrayOf({}) : arrayOf({last ? 0u : quint64(i + 1)}));
  }
  return build(objects);
}

QByteArray BinaryPlist::fan(int levels, int fanOut, const QByteArray& leaf, int lengthBytes) const {
  QList<QByteArray> objects;
  for (int i = 0; i < levels; ++i) objects << arrayOf(QList<quint64>(fanOut, quint64(i + 1)), lengthBytes);
  objects << leaf;
  return build(objects);
}

QList<HostileList> hostilePropertyLists() {
  const BinaryPlist bin;
  const BinaryPlist narrow(4, 1);
  // A dictionary {"k": `value`}, object 2 being the value.
  const auto holding = [&](const QByteArray& value) {
    return bin.build({bin.dictOf({1}, {2}), BinaryPlist::ascii("k"), value});
  };
  // 40,000 keys of one djb2 bucket, in an array: a reader that files keys
  // in a table of 4,096 buckets walks the earlier ones at every insertion.
  const QStringList colliding = collidingKeys(40000);
  QList<quint64> keyRefs;
  QList<QByteArray> keyObjects;
  QByteArray xmlKeys;
  for (qsizetype i = 0; i < colliding.size(); ++i) {
    keyRefs << quint64(2 + i);
    keyObjects << BinaryPlist::ascii(colliding[i].toLatin1());
    xmlKeys += "<key>" + colliding[i].toLatin1() + "</key><true/>";
  }
  const quint64 yes = quint64(2 + colliding.size());
  // 50,000 levels an XML reader must count itself: what a count of tags takes
  // for an empty element or a closing tag is inside a quoted value or a
  // processing instruction.
  const QByteArray xmlHead = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  const auto hidden = [&](const QByteArray& open) {
    return xmlHead + open.repeated(50000) + QByteArray("</array>").repeated(50000) + "</plist>";
  };
  QByteArray attributes = xmlHead + "<dict";
  for (int i = 0; i < 200000; ++i) attributes += " a" + QByteArray::number(i) + "=\"\"";
  attributes += "/></plist>";
  // Six levels of 40 references: 4 billion copies of one boolean.
  return {
      {"offset size 16", BinaryPlist(16, 1).fan(6, 40), "offset size 16"},
      {"reference size 16", BinaryPlist(4, 16).fan(6, 40), "reference size 16"},
      {"lengths 16 bytes wide", BinaryPlist(4, 1).fan(6, 40, BinaryPlist::boolean(true), 16), "no integer of up to 8 bytes"},
      {"a chain 60,000 deep, reference size 16", BinaryPlist(4, 16).chain(60000), "reference size 16"},
      {"a chain 60,000 deep", bin.chain(60000), "nested deeper than"},
      {"a reference to no object", holding(bin.arrayOf({7})), "a reference to no object"},
      {"a UID", holding(QByteArray("\x80\x01", 2)), "a UID"},
      // 6 KB: a million objects, 10 MiB once written.
      {"as many objects as the bound",
       bin.build({bin.arrayOf(QList<quint64>(1023, 1)), bin.arrayOf(QList<quint64>(1024, 2)), BinaryPlist::boolean(true)}),
       "expands to more than"},
      // libplist aborted the process on each.
      {"U+0000 in a UTF-16 string", holding(BinaryPlist::marker(0x6, 2) + QByteArray("\0v\0\0", 4)),
       "a string holding U+0000"},
      {"U+0000 in a UTF-16 key",
       bin.build({bin.dictOf({1}, {2}), BinaryPlist::marker(0x6, 2) + QByteArray("\0k\0\0", 4), BinaryPlist::ascii("v")}),
       "a string holding U+0000"},
      {"a NUL in an XML string",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a" + QByteArray(1, '\0') +
           "b</string></dict></plist>",
       "malformed XML"},
      // Read an item at a time from its start: minutes.
      {"an array of 200,000 items", narrow.build({narrow.arrayOf(QList<quint64>(200000, 1)), BinaryPlist::boolean(true)})},
      // Read and checked, each took half a minute.
      {"40,000 colliding keys",
       bin.build(QList<QByteArray>{bin.arrayOf({1}), bin.dictOf(keyRefs, QList<quint64>(colliding.size(), yes))} +
                 keyObjects + QList<QByteArray>{BinaryPlist::boolean(true)})},
      {"40,000 colliding keys in XML",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict>" + xmlKeys + "</dict></array></plist>"},
      // Read whole, each ended the process with SIGSEGV.
      {"50,000 levels that look empty", hidden("<array a=\"/>\">"), "nested deeper than"},
      {"50,000 levels behind closings in processing instructions", hidden("<array><?p </array></array>?>"),
       "nested deeper than"},
      // Qt's reader compares every attribute with every earlier one: minutes.
      {"200,000 attributes of one element", attributes, "attributes"},
  };
}

void expectEachRefusedAtOnce(const std::function<bool(const HostileList&)>& refuses) {
  MemoryCeiling ceiling;
  for (const HostileList& h : hostilePropertyLists()) {
    SCOPED_TRACE(h.name);
    // The reader may run on another thread of this process (a server's).
    const qint64 start = processCpuMs();
    EXPECT_TRUE(refuses(h));
    EXPECT_LT(processCpuMs() - start, 5000);
  }
}

MemoryCeiling::MemoryCeiling(quint64 extraBytes) {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return;
  const quint64 pages = statm.readAll().split(' ').value(0).toULongLong();
  rlimit limit{};
  if (pages == 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) return;
  previous_ = limit.rlim_cur;
  const quint64 ceiling = pages * quint64(::sysconf(_SC_PAGESIZE)) + extraBytes;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= ceiling) return;
  limit.rlim_cur = ceiling;
  set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
}

MemoryCeiling::~MemoryCeiling() {
  if (!set_) return;
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = previous_;
  ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace tvtest
