#pragma once
// Property-list values as Qt values, and property-list files.
//
// dictionary = QVariantMap, array = QVariantList, bool, qint64 (quint64 from
// 2^63 to 2^64-1), double, QString, QByteArray (data), QDateTime (date, UTC,
// the years 1 to 9999). A bool is never a number; an integer and a real are
// both numbers and compare by value. Strings hold only what XML 1.0 can carry:
// no U+0000 to U+001F but tab, line feed and carriage return, no U+FFFE or
// U+FFFF, no surrogate without its other half.
#include <QDateTime>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace tv::plist {

// What is read from files and sockets is bounded: deeper or larger input reads
// as malformed, so neither a hostile nor a damaged file can exhaust the stack
// or the memory. Depth counts containers, empty ones too: the top one is at 1.
constexpr int kMaxDepth = 256;
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
// A binary list may refer to one object many times and is read as if every
// reference were a copy: what it expands to is bounded too, in objects and in
// the XML a write would make of it (kMaxFileBytes). Whatever a write could not
// keep reads as malformed.
constexpr qint64 kMaxObjects = 1 << 20;

enum class Kind { Invalid, Bool, Number, String, Data, Date, Array, Dictionary };

Kind kindOf(const QVariant& value);
// A number held as a real (written <real>), not as an integer.
bool isReal(const QVariant& value);
bool isPropertyList(const QVariant& value);  // deep check

// Deep, type-strict equality: bool vs number differ, 1 and 1.0 are equal.
bool equal(const QVariant& a, const QVariant& b);

// Parses XML or binary property-list bytes. Invalid QVariant and an error text
// on failure, which is logged in one line unless `logRefusal` is false (a
// reader that says it in its own line). Only what a write could keep is read
// (writeFile's limits, the strings and dates above).
QVariant parse(const QByteArray& bytes, QString* error = nullptr, bool logRefusal = true);
// The XML of `value`, of any size; empty (and `ok` false) for a value no
// XML property list can hold.
QByteArray toXml(const QVariant& value, bool* ok = nullptr);

// A refusal's text (parse's error, ReadResult::error) taken apart for a
// person: what is wrong, in the reader's words without the "malformed"
// lead, and the line and column it was noticed at, or just past (from 1; 0
// where the refusal names no place).
struct Refusal {
  QString what;
  qint64 line = 0;
  qint64 column = 0;
};
Refusal refusalOf(const QString& error);

enum class ReadStatus { Ok, Missing, Unreadable, Malformed };
struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  QVariant value;
  QString error;
};
// What identifies a file as written: a later read that finds another (a save
// by hand, another writer's) reads it again.
struct FileStamp {
  qint64 mtimeNs = 0;
  qint64 size = 0;
  qint64 inode = 0;
};
// Missing: no file. Unreadable: the file exists but cannot be read now (access,
// descriptors): a retry may succeed. Malformed: not a property list, not a
// regular file (a FIFO, a device) or larger than kMaxFileBytes. `logRefusal`
// as for parse.
ReadResult readFile(const QString& path, bool logRefusal = true);
// Writes an XML property list to a temporary file that then replaces `path`
// (through a link, the file it names). Refuses (false, `path` untouched) a
// value whose file a read would refuse: larger than kMaxFileBytes, nested
// deeper than kMaxDepth, or holding what no property list holds.
// The first write of a path in a process first removes what killed writes of
// it left (removeLeftoverTemporaryFiles).
bool writeFile(const QString& path, const QVariant& value, QString* error = nullptr);
// The same for the XML toWritableXml made of a value. `written` is the new
// file's stamp, taken from the file itself before it is renamed in: a file
// saved over it a moment later has a stamp of its own.
// `errorCode` is errno of the step that failed (0 for none the system gave).
bool writeXml(const QString& path, const QByteArray& xml, QString* error = nullptr, FileStamp* written = nullptr,
              int* errorCode = nullptr);
// The same, keeping what `path` named until then under a name of its own
// beside it, `<file>.corrupt-<seconds>` (`-2`, `-3`, ... when taken; never
// over an earlier one), given in `kept`. What is kept is never copied,
// whatever its size, and at every step it has `path` or its kept name (never
// a name a sweep removes), and `path` names a whole file: the old file gets
// its kept name as a second name, then the new file and the old one trade
// places in one step, so a save by hand meanwhile is kept too. Where the
// file system gives no second names, the new file takes the kept name and
// trades it, after a record of that step beside `path` (which a sweep
// finishes from, should the write be ended between); where it can do
// neither, nothing is written. A link to a
// regular file is written through, as by writeFile, and the file it names is
// kept beside that file; anything else (a FIFO, a device, a link to one) is
// kept by its name, and nothing is written through it. A write that fails
// changes nothing. `kept` is empty when nothing was there.
bool writeXmlKeepingOld(const QString& path, const QByteArray& xml, QString* kept, QString* error = nullptr,
                        FileStamp* written = nullptr, int* errorCode = nullptr);
// The XML writeFile would write for `value`; empty, with the reason, for a
// value it refuses.
QByteArray toWritableXml(const QVariant& value, QString* error = nullptr);
// A name writeFile may give its temporary file for `path`, beside it: new at
// random each time, and of a form no name picked by hand is likely to have.
QString temporaryFileName(const QString& path);
// Whether `name`, a name in a folder, is one a write gives a file of its own
// beside the file it writes (its temporary file, or the record of a step of
// keeping a file aside), made and gone again as it writes. A name picked by
// hand is none.
bool isWritersOwnFile(QByteArrayView name);
// Removes the temporary files that writes of `path` killed before they
// finished left beside it: only regular files of this user, named as
// writeFile names them and held by no writer. How many were removed. One
// that is also a kept file (a write killed as it kept one) is named in
// `kept`, its full name. Given `kept`, it also finishes what a keeping
// write ended between its recorded steps left (only as its record names
// it, and only a record of this user), and names the file that kept.
// `noteKept` leaves a note of each kept file named, for the process that
// tells its user (unsaidKeptFiles), before the name that shows it goes.
int removeLeftoverTemporaryFiles(const QString& path, QStringList* kept = nullptr, bool noteKept = false);
// The kept files beside `path` that a sweep noted and no process has said
// yet (their full names, in order), at one read of the folder. A note is
// `<file>.unsaid-corrupt-<ending>`, a regular file of this user holding
// exactly `<file>.corrupt-<ending>`; only a kept file that is a regular file
// (not a link; another user's when the suite was theirs) is listed. A note
// whose kept file is gone is removed; any other file named so is the
// user's, left alone. Each note is read once, but those of the kept files
// `passOver` names (said already: passed over, not listed); `stop` ends the
// look early, when it answers true, with what was found so far.
QStringList unsaidKeptFiles(const QString& path, const std::function<bool(const QString& kept)>& passOver = {},
                            const std::function<bool()>& stop = {});
// Where the notes beside `path` are (the folder of the file a link leads
// to) and how their names begin: what a watch of them watches.
struct NotesPlace {
  QString folder;
  QByteArray prefix;
};
NotesPlace unsaidKeptFilesPlace(const QString& path);
// Leaves the note that `kept` (a full name beside `path`) is not said yet,
// as a sweep does: for a file kept as nobody could be told (at quit), or
// said in a window nobody answered yet.
void noteKeptFile(const QString& path, const QString& kept);
// The kept file `kept` is said: its note goes (one look at that note alone).
void keptFileSaid(const QString& path, const QString& kept);

}  // namespace tv::plist
