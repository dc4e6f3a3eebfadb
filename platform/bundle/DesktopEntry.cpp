/*
 * Parses a desktop entry's main group into fields, turns its Exec value into an argument list, and
 * writes values back in escaped form. Exec text passes two layers: read undoes the value escapes,
 * then splitExec undoes the quoting. Only after that does commandLine expand field codes, so a
 * file name with blanks stays one argument. Writing goes the other way: quoteExecArgument for each
 * argument, then escapeDesktopValue for the whole line. The launch and login checks work on the
 * fields read and look for the programs afresh on each call.
 */
#include "platform/bundle/DesktopEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace tv {
namespace {

// The escapes of a desktop entry's string values: \s \n \t \r \\.
QString unescapeValue(const QString& v) {
  if (!v.contains(u'\\')) return v;
  QString r;
  r.reserve(v.size());
  for (qsizetype i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (v[i] != u'\\' || i + 1 >= v.size()) {
      r.append(v[i]);
      continue;
    }
    const QChar e = v[++i];
    switch (e.unicode()) {
      case 's':
        r.append(u' ');
        break;
      case 'n':
        r.append(u'\n');
        break;
      case 't':
        r.append(u'\t');
        break;
      case 'r':
        r.append(u'\r');
        break;
      case '\\':
        r.append(u'\\');
        break;
      default:
        // An unknown escape keeps its backslash. Exec values rely on this: the backslash of \" or
        // \$ must still reach splitExec.
        r.append(u'\\');
        r.append(e);
    }
  }
  return r;
}

// A program as an entry names it: an executable file by its absolute path,
// else looked up on PATH.
bool programExists(const QString& program) {
  if (program.isEmpty()) return false;
  if (QFileInfo(program).isAbsolute()) {
    const QFileInfo fi(program);
    // Directories usually carry the execute bit too, so that bit alone would not do.
    return fi.isFile() && fi.isExecutable();
  }
  return !QStandardPaths::findExecutable(program).isEmpty();
}

// A list value (OnlyShowIn=GNOME;KDE;): its items, "\;" a semicolon within one.
QStringList listValue(const QString& raw) {
  QStringList out;
  QString current;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    // "a\;b;c" gives "a;b" and "c". A doubled backslash is taken as a pair, so in "a\\;b" the
    // semicolon still separates.
    if (raw[i] == u'\\' && i + 1 < raw.size()) {
      // The other escapes are the value's, undone item by item.
      if (raw[i + 1] != u';') current.append(raw[i]);
      current.append(raw[++i]);
    } else if (raw[i] == u';') {
      out << current;
      current.clear();
    } else {
      current.append(raw[i]);
    }
  }
  // The last item counts without a closing semicolon.
  if (!current.isEmpty()) out << current;
  out.removeAll(QString());
  return out;
}

}  // namespace

bool splitExec(const QString& exec, QStringList* arguments) {
  QStringList out;
  QString current;
  // Kept apart from whether the text so far is empty, so that "" yields an empty argument. Quotes
  // may also open mid-argument: a"b c"d is the one argument ab cd.
  bool inArgument = false, quoted = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (quoted) {
      if (c == u'"') {
        quoted = false;
      } else if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1])) {
        current.append(exec[++i]);
      } else {
        current.append(c);
      }
    } else if (c == u'"') {
      quoted = true;
      inArgument = true;
    } else if (c == u' ' || c == u'\t' || c == u'\n') {
      if (inArgument) out << current;
      current.clear();
      inArgument = false;
    } else {
      current.append(c);
      inArgument = true;
    }
  }
  // The caller's list is written only on success; a failed split leaves it as it was.
  if (quoted) return false;
  if (inArgument) out << current;
  *arguments = out;
  return true;
}

QString quoteExecArgument(const QString& argument) {
  QString doubled = argument;
  doubled.replace(u'%', QStringLiteral("%%"));
  // The characters the format reserves: an argument holding one is quoted.
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  // An empty argument needs its quotes, or splitExec would see only blanks there. With the percent
  // sign doubled first, 50% off is written "50%% off".
  const bool needsQuotes =
      doubled.isEmpty() || std::any_of(doubled.cbegin(), doubled.cend(), [](QChar c) { return reserved.contains(c); });
  if (!needsQuotes) return doubled;
  QString out = QStringLiteral("\"");
  for (const QChar c : doubled) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out.append(u'\\');
    out.append(c);
  }
  out.append(u'"');
  return out;
}

// Over an Exec line this runs after the quoting: a$b is quoted as "a\$b", and the backslash
// doubled here is the one unescapeValue takes away again before splitExec sees it.
QString escapeDesktopValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case '\\':
        out.append(QStringLiteral("\\\\"));
        break;
      case '\n':
        out.append(QStringLiteral("\\n"));
        break;
      case '\t':
        out.append(QStringLiteral("\\t"));
        break;
      case '\r':
        out.append(QStringLiteral("\\r"));
        break;
      default:
        out.append(c);
    }
  }
  // A leading blank would be trimmed away when read.
  if (out.startsWith(u' ')) out.replace(0, 1, QStringLiteral("\\s"));
  return out;
}

// A file that cannot be opened gives an entry with only its path set and valid false. Where a key
// is repeated, the last one wins.
DesktopEntry DesktopEntry::read(const QString& path) {
  DesktopEntry e;
  e.path = path;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return e;
  bool inGroup = false;
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      // Any other group header ends the main group, so the Name and Exec of an action group cannot
      // overwrite the entry's own.
      inGroup = line == QStringLiteral("[Desktop Entry]");
      if (inGroup) e.valid = true;
      continue;
    }
    if (!inGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    // A localised key such as Name[de] keeps its suffix and matches nothing below, so the plain
    // Name is used.
    const QString key = line.left(eq).trimmed();
    if (key == QStringLiteral("OnlyShowIn") || key == QStringLiteral("NotShowIn")) {
      // Unescaped item by item: an escaped semicolon is no separator.
      QStringList items = listValue(line.mid(eq + 1).trimmed());
      for (QString& item : items) item = unescapeValue(item);
      (key == QStringLiteral("OnlyShowIn") ? e.onlyShowIn : e.notShowIn) = items;
      continue;
    }
    // Of the switches below, the first three are on only for the exact word "true", while
    // autostart is off only for the exact word "false".
    const QString value = unescapeValue(line.mid(eq + 1).trimmed());
    if (key == QStringLiteral("Type"))
      e.type = value;
    else if (key == QStringLiteral("Name"))
      e.name = value;
    else if (key == QStringLiteral("Exec"))
      e.exec = value;
    else if (key == QStringLiteral("TryExec"))
      e.tryExec = value;
    else if (key == QStringLiteral("Icon"))
      e.icon = value;
    else if (key == QStringLiteral("Path"))
      e.workingDirectory = value;
    else if (key == QStringLiteral("StartupWMClass"))
      e.startupWMClass = value;
    else if (key == QStringLiteral("Hidden"))
      e.hidden = value == QStringLiteral("true");
    else if (key == QStringLiteral("NoDisplay"))
      e.noDisplay = value == QStringLiteral("true");
    else if (key == QStringLiteral("Terminal"))
      e.terminal = value == QStringLiteral("true");
    else if (key == QStringLiteral("X-GNOME-Autostart-enabled"))
      e.autostartEnabled = value != QStringLiteral("false");
  }
  return e;
}

QStringList DesktopEntry::commandLine(const QStringList& files) const {
  QStringList raw;
  if (exec.isEmpty() || !splitExec(exec, &raw) || raw.isEmpty()) return {};
  QStringList out;
  for (const QString& arg : raw) {
    // A field code standing alone may become several arguments or none.
    if (arg == QStringLiteral("%F") || arg == QStringLiteral("%U")) {
      // With no files the argument disappears.
      out << files;
      continue;
    }
    if (arg == QStringLiteral("%i")) {
      if (!icon.isEmpty()) out << QStringLiteral("--icon") << icon;
      continue;
    }
    QString expanded;
    bool dropped = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
      // A percent sign that ends the argument starts no code and is kept.
      if (arg[i] != u'%' || i + 1 >= arg.size()) {
        expanded.append(arg[i]);
        continue;
      }
      const QChar code = arg[++i];
      switch (code.unicode()) {
        case '%':
          expanded.append(u'%');
          break;
        case 'f':
        case 'u':
          // These codes take one file, so any after the first are not passed on.
          if (files.isEmpty())
            dropped = true;
          else
            expanded.append(files.first());
          break;
        case 'c':
          expanded.append(name);
          break;
        case 'k':
          expanded.append(path);
          break;
        default:
          break;  // deprecated and unknown codes expand to nothing
      }
    }
    // Without files a lone %f disappears, but --open=%f stays as --open=.
    if (dropped && expanded.isEmpty()) continue;
    // An argument emptied by its codes is left out; one written as "" in Exec is kept.
    if (!expanded.isEmpty() || arg.isEmpty()) out << expanded;
  }
  return out;
}

bool DesktopEntry::isLaunchable() const {
  if (!valid || hidden || terminal) return false;
  if (type != QStringLiteral("Application")) return false;
  if (!tryExec.isEmpty() && !programExists(tryExec)) return false;
  const QStringList cmd = commandLine();
  return !cmd.isEmpty() && programExists(cmd.first());
}

bool DesktopEntry::isShownIn(const QStringList& desktops) const {
  for (const QString& desktop : desktops) {
    // Tested first, so a desktop named in both lists shows the entry. For the names "ubuntu",
    // "GNOME", an entry with OnlyShowIn=ubuntu and NotShowIn=GNOME is shown, as the first name
    // already decides.
    if (onlyShowIn.contains(desktop)) return true;
    if (notShowIn.contains(desktop)) return false;
  }
  return onlyShowIn.isEmpty();
}

bool DesktopEntry::startsAtLogin(const QStringList& desktops) const {
  // Unlike isLaunchable, this does not look at the type, the terminal flag or the Exec program.
  if (!valid || hidden || !autostartEnabled) return false;
  if (!isShownIn(desktops)) return false;
  return tryExec.isEmpty() || programExists(tryExec);
}

QStringList DesktopEntry::currentDesktops() {
  // An unset variable gives an empty list, and isShownIn then shows just the entries without
  // OnlyShowIn.
  QStringList names = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
  for (QString& name : names) name = name.trimmed();
  names.removeAll(QString());
  return names;
}

}  // namespace tv
