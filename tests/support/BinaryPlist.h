#pragma once
// Binary property lists built object by object, for the readers' bounds:
// references and offsets of any width (ones no reader follows too), lengths
// written as wide as asked.
#include <QByteArray>
#include <QList>
#include <functional>

namespace tvtest {

class BinaryPlist {
 public:
  explicit BinaryPlist(int offsetSize = 4, int refSize = 3) : offsetSize_(offsetSize), refSize_(refSize) {}

  // The file of `objects`, the first one the top.
  QByteArray build(const QList<QByteArray>& objects) const;

  // A marker with its length: in the low nibble when it fits and no width is
  // asked for, else as an integer of `lengthBytes` bytes after it.
  static QByteArray marker(int kind, quint64 length, int lengthBytes = 0);
  QByteArray refs(const QList<quint64>& to) const;
  QByteArray arrayOf(const QList<quint64>& to, int lengthBytes = 0) const;
  QByteArray dictOf(const QList<quint64>& keys, const QList<quint64>& values) const;
  static QByteArray ascii(const QByteArray& s) { return marker(0x5, quint64(s.size())) + s; }
  static QByteArray boolean(bool value) { return QByteArray(1, char(value ? 0x09 : 0x08)); }

  // `depth` arrays, each holding the next; `cycle` makes the last one hold the
  // first again.
  QByteArray chain(int depth, bool cycle = false) const;
  // `levels` arrays, each holding `fanOut` references to the next (lengths
  // `lengthBytes` wide), the last holding `fanOut` references to `leaf`.
  QByteArray fan(int levels, int fanOut, const QByteArray& leaf = boolean(true), int lengthBytes = 0) const;

 private:
  int offsetSize_, refSize_;
};

// Lists every reader must refuse at once: ones the reader cannot read whole
// (read as the old library read them, the low 8 bytes of a wider field, each
// grows to gigabytes or recurses deep enough to overflow a thread's stack),
// ones past its bounds, ones that library aborted on (a NUL in a string), and
// ones no write could keep. Some are good lists no reader takes (an array at
// its top) that took minutes to read: a long array, a dictionary of keys that
// collide in a table of 4,096 buckets.
struct HostileList {
  const char* name;
  QByteArray bytes;
  const char* why = "";  // in the parser's refusal; empty: the parser reads it
};
QList<HostileList> hostilePropertyLists();

// Hands each hostile list to `refuses`, which reads it as its reader does and
// answers whether the reader refused it; each must be refused at once (read
// whole, they take half a minute at least), which is bounded on the processor
// time the process spends, not on the wall clock.
void expectEachRefusedAtOnce(const std::function<bool(const HostileList&)>& refuses);

// While alive, the process's address space may grow by at most `extraBytes`:
// a reader that slips past its bounds fails its test instead of taking the
// machine's memory.
class MemoryCeiling {
 public:
  explicit MemoryCeiling(quint64 extraBytes = quint64(2) << 30);
  ~MemoryCeiling();
  MemoryCeiling(const MemoryCeiling&) = delete;
  MemoryCeiling& operator=(const MemoryCeiling&) = delete;

 private:
  unsigned long long previous_ = 0;
  bool set_ = false;
};

}  // namespace tvtest
