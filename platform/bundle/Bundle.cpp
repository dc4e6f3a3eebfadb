#include "platform/bundle/Bundle.h"

#include "platform/bundle/ClassRegistry.h"
#include "platform/bundle/LoadableCode.h"
#include "platform/bundle/StringsFile.h"
#include "platform/core/Process.h"
#include "platform/core/RegularFile.h"
#include "platform/gui/View.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Called once a bundle's code is loaded, with the name the loader knows it
// by: a place for a debugger to stop and find the code's symbols (the gdb
// script the build writes to its debug folder does), since the code runs
// from a copy in memory that names no file. It does nothing.
extern "C" __attribute__((noinline, used, visibility("default"))) void tv_bundle_code_loaded(const char* loadedAs) {
  asm volatile("" : : "r"(loadedAs) : "memory");
}

namespace tv {
namespace {

// The name the loader opens the copy at `fd` by: through our process id as
// /proc knows it (a debugger reading the loader's list of libraries resolves
// "self" to itself: gdb read its own descriptor of that number, a pipe, and
// waited for good). That is what /proc/self names, which is not getpid()
// where /proc is a parent pid namespace's; "self" where /proc shows us not.
QByteArray loadNameOf(int fd) {
  const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
  char id[32] = {};
  const ssize_t n = ::readlink("/proc/self", id, sizeof id - 1);
  if (n <= 0) return self;
  const QByteArray byId = QByteArrayLiteral("/proc/") + QByteArray(id, n) + "/fd/" + QByteArray::number(fd);
  struct stat a {
  }, b{};
  if (::stat(self.constData(), &a) == 0 && ::stat(byId.constData(), &b) == 0 && a.st_dev == b.st_dev &&
      a.st_ino == b.st_ino)
    return byId;
  return self;
}

struct Globals {
  std::recursive_mutex mutex;
  QHash<QString, Bundle*> byPath;  // canonical folder
  QList<Bundle*> order;            // in the order they were made
  QHash<QString, Bundle*> byLibrary;
  QHash<const QMetaObject*, Bundle*> byClass;
  Bundle* main = nullptr;
};

Globals& globals() {
  static Globals* g = new Globals;  // bundles live as long as the process
  return *g;
}

QString canonicalPath(const QString& path) {
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

// "de-DE" gives de-DE, de_DE, de.
void addLanguageVariants(const QString& lang, QStringList* out) {
  QString dashed = lang;
  dashed.replace(u'_', u'-');
  QString underscored = lang;
  underscored.replace(u'-', u'_');
  for (const QString& v : {dashed, underscored, lang.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0)})
    if (!v.isEmpty() && !out->contains(v)) out->append(v);
}

}  // namespace

struct Bundle::Private {
  mutable std::mutex mutex;
  bool loaded = false;
  void* handle = nullptr;
  QString loadError;
  QString library;  // canonical path of the loaded code
  int codeFile = -1;  // the sealed copy of the checked code it was loaded from
  mutable std::optional<QStringList> lprojs;
  mutable QString localeName;
  mutable QStringList preferred;
  mutable QHash<QString, std::shared_ptr<const strings::Table>> tables;
  // Strings already looked up for `resolvedLocale` (null: in no table), so a
  // view asking on every redraw costs one hash lookup.
  mutable QLocale resolvedLocale;
  mutable QHash<std::pair<QString, QString>, QString> resolved;
};

Bundle::Bundle(const QString& path, bool isMain) : d_(std::make_unique<Private>()), path_(path), main_(isMain) {
  deep_ = QFileInfo(path_ + QStringLiteral("/Contents")).isDir();
  QStringList candidates;
  if (deep_)
    candidates << path_ + QStringLiteral("/Contents/Info.plist");
  else
    candidates << path_ + QStringLiteral("/Info.plist") << path_ + QStringLiteral("/Resources/Info.plist");
  for (const QString& c : candidates) {
    const plist::ReadResult r = plist::readFile(c);
    if (r.status == plist::ReadStatus::Missing) continue;
    infoStatus_ = r.status;
    if (r.status == plist::ReadStatus::Ok && r.value.typeId() == QMetaType::QVariantMap)
      info_ = r.value.toMap();
    else if (r.status == plist::ReadStatus::Ok)
      infoStatus_ = plist::ReadStatus::Malformed;  // a property list, but no dictionary
    break;
  }
  if (main_) d_->loaded = true;
}

Bundle::~Bundle() = default;

Bundle* Bundle::mainBundle() {
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  if (g.main) return g.main;
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  QString dir = QFileInfo(exe).absolutePath();
  if (dir.endsWith(QStringLiteral("/Contents/MacOS"))) dir = QFileInfo(QFileInfo(dir).absolutePath()).absolutePath();
  auto* b = new Bundle(dir, true);
  g.main = b;
  g.byPath.insert(dir, b);
  g.order.append(b);
  // The views' labels of the main bundle come from its tables.
  setMainBundleLocalizer([b](const QString& key, const QString& table) { return b->localizedString(key, {}, table); });
  return b;
}

Bundle* Bundle::bundleWithPath(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isDir()) return nullptr;
  const QString key = canonicalPath(path);
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  if (Bundle* b = g.byPath.value(key)) return b;
  auto* b = new Bundle(key, false);
  g.byPath.insert(key, b);
  g.order.append(b);
  return b;
}

Bundle* Bundle::bundleWithIdentifier(const QString& identifier) {
  if (identifier.isEmpty()) return nullptr;
  mainBundle();
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  Bundle* unloaded = nullptr;
  for (Bundle* b : g.order) {
    if (b->bundleIdentifier() != identifier) continue;
    // Loaded code runs on whatever became of its folder.
    if (b->isLoaded()) return b;
    // Bundles are never released: one whose folder is gone would never load
    // and has no resources left, so it does not stand for the identifier.
    if (!unloaded && QFileInfo(b->bundlePath()).isDir()) unloaded = b;
  }
  return unloaded;
}

QList<Bundle*> Bundle::allBundles() {
  mainBundle();
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  return g.order;
}

QString Bundle::applicationAroundExtension(const QString& extensionBundle) {
  const QFileInfo extension(QDir::cleanPath(extensionBundle));
  const QFileInfo plugIns(extension.absolutePath());
  if (plugIns.fileName() != QLatin1String("PlugIns")) return {};
  const QFileInfo contents(plugIns.absolutePath());
  if (contents.fileName() != QLatin1String("Contents")) return {};
  return contents.absolutePath();
}

Bundle* Bundle::bundleForLibrary(const QString& libraryPath) {
  Bundle* main = mainBundle();
  if (libraryPath.isEmpty()) return main;
  const QString lib = canonicalPath(libraryPath);
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  if (Bundle* b = g.byLibrary.value(lib)) return b;
  Bundle* result = main;
  // A framework's code is the library libNAME.so in the Frameworks folder; its
  // bundle folder NAME.framework sits beside it.
  const QFileInfo fi(lib);
  const QString file = fi.fileName();
  const qsizetype so = file.indexOf(QStringLiteral(".so"));
  if (file.startsWith(QStringLiteral("lib")) && so > 3) {
    const QString framework = fi.absolutePath() + u'/' + file.mid(3, so - 3) + QStringLiteral(".framework");
    if (Bundle* b = bundleWithPath(framework)) {
      b->markLoadedAs(lib);
      result = b;
    }
  }
  g.byLibrary.insert(lib, result);
  return result;
}

Bundle* Bundle::bundleForClass(const QMetaObject* meta) {
  if (!meta) return mainBundle();
  Globals& g = globals();
  {
    std::lock_guard lock(g.mutex);
    if (Bundle* b = g.byClass.value(meta)) return b;
  }
  Bundle* b = bundleForLibrary(ClassRegistry::libraryPathForAddress(meta));
  std::lock_guard lock(g.mutex);
  g.byClass.insert(meta, b);
  return b;
}

void Bundle::adoptProgramCode() {
  // As the loader names the program's code (ClassRegistry::libraryPathForAddress).
  const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (program.isEmpty()) return;
  Bundle* main = mainBundle();
  Globals& g = globals();
  std::lock_guard lock(g.mutex);
  g.byLibrary.insert(program, this);
  // Classes asked about before are asked again.
  for (auto it = g.byClass.begin(); it != g.byClass.end();)
    it = it.value() == main ? g.byClass.erase(it) : std::next(it);
  for (const QMetaObject* m : ClassRegistry::classesInLibrary(program)) g.byClass.insert(m, this);
}

void Bundle::markLoadedAs(const QString& libraryPath) {
  std::lock_guard lock(d_->mutex);
  d_->loaded = true;
  d_->library = libraryPath;
}

QString Bundle::bundleIdentifier() const {
  if (main_) return process::mainBundleIdentifier();
  const QVariant v = info_.value(QStringLiteral("CFBundleIdentifier"));
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString Bundle::executablePath() const {
  {
    std::lock_guard lock(d_->mutex);
    if (!d_->library.isEmpty()) return d_->library;
  }
  const QVariant v = info_.value(QStringLiteral("CFBundleExecutable"));
  if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return {};
  const QString name = v.toString();
  // The executable is a file name, never a path out of the bundle.
  if (name.contains(u'/') || name == QStringLiteral("..") || name == QStringLiteral(".")) return {};
  return deep_ ? path_ + QStringLiteral("/Contents/MacOS/") + name : path_ + u'/' + name;
}

QString Bundle::resourcePath() const {
  if (deep_) return path_ + QStringLiteral("/Contents/Resources");
  const QString r = path_ + QStringLiteral("/Resources");
  return QFileInfo(r).isDir() ? r : path_;
}

QString Bundle::builtInPlugInsPath() const {
  return deep_ ? path_ + QStringLiteral("/Contents/PlugIns") : path_ + QStringLiteral("/PlugIns");
}

QString Bundle::privateFrameworksPath() const {
  return deep_ ? path_ + QStringLiteral("/Contents/Frameworks") : path_ + QStringLiteral("/Frameworks");
}

QString Bundle::developmentLocalization() const {
  const QString r = info_.value(QStringLiteral("CFBundleDevelopmentRegion")).toString();
  return r.isEmpty() ? QStringLiteral("en") : r;
}

QStringList Bundle::preferredLocalizations() const {
  const QLocale locale;
  const QString name = locale.bcp47Name() + u'|' + locale.name();
  std::lock_guard lock(d_->mutex);
  if (d_->localeName == name && d_->lprojs) return d_->preferred;
  if (!d_->lprojs) {
    QStringList found;
    const QDir dir(resourcePath());
    for (const QString& e : dir.entryList({QStringLiteral("*.lproj")}, QDir::Dirs | QDir::NoDotAndDotDot))
      found << e.left(e.size() - 6);
    d_->lprojs = found;
  }
  QStringList wanted;
  for (const QString& lang : locale.uiLanguages()) addLanguageVariants(lang, &wanted);
  addLanguageVariants(developmentLocalization(), &wanted);
  if (developmentLocalization().startsWith(QStringLiteral("en"))) wanted << QStringLiteral("English");
  wanted << QStringLiteral("Base");
  QStringList result;
  for (const QString& w : wanted)
    if (d_->lprojs->contains(w) && !result.contains(w)) result << w;
  d_->localeName = name;
  d_->preferred = result;
  return result;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
  if (name.isEmpty() || name.contains(QStringLiteral("..")) || name.startsWith(u'/')) return {};
  const QString file = type.isEmpty() ? name : name + u'.' + type;
  const QString base = resourcePath();
  const QString plain = base + u'/' + file;
  if (QFileInfo(plain).isFile()) return plain;
  for (const QString& l : preferredLocalizations()) {
    const QString p = base + u'/' + l + QStringLiteral(".lproj/") + file;
    if (QFileInfo(p).isFile()) return p;
  }
  return {};
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const {
  static const QString kDefaultTable = QStringLiteral("Localizable");
  const QString& tableName = table.isEmpty() ? kDefaultTable : table;
  const QLocale locale;
  const std::pair<QString, QString> cacheKey(tableName, key);
  {
    std::lock_guard lock(d_->mutex);
    if (d_->resolvedLocale != locale) {
      d_->resolved.clear();
      d_->resolvedLocale = locale;
    }
    const auto it = d_->resolved.constFind(cacheKey);
    if (it != d_->resolved.cend()) return !it->isNull() ? *it : value.isEmpty() ? key : value;
  }
  QString found;
  QStringList folders;
  for (const QString& l : preferredLocalizations()) folders << l + QStringLiteral(".lproj/");
  folders << QString();  // a table outside any .lproj folder comes last
  for (const QString& folder : folders) {
    const QString tableKey = folder + tableName;
    std::shared_ptr<const strings::Table> t;
    {
      std::lock_guard lock(d_->mutex);
      t = d_->tables.value(tableKey);
    }
    if (!t) {
      const QString path = resourcePath() + u'/' + tableKey + QStringLiteral(".strings");
      auto loaded = std::make_shared<strings::Table>();
      if (QFileInfo(path).isFile()) *loaded = strings::readFile(path);
      std::lock_guard lock(d_->mutex);
      t = d_->tables.insert(tableKey, std::move(loaded)).value();
    }
    const auto it = t->entries.constFind(key);
    if (it != t->entries.cend()) {
      found = *it;
      if (found.isNull()) found = QStringLiteral("");
      break;
    }
  }
  {
    std::lock_guard lock(d_->mutex);
    if (d_->resolvedLocale == locale) d_->resolved.insert(cacheKey, found);
  }
  return !found.isNull() ? found : value.isEmpty() ? key : value;
}

QImage Bundle::imageForResource(const QString& name) const {
  QString path;
  if (!QFileInfo(name).suffix().isEmpty()) path = pathForResource(name, QString());
  for (const char* ext : {"png", "svg", "jpg", "jpeg", "tiff", "bmp"}) {
    if (!path.isEmpty()) break;
    path = pathForResource(name, QString::fromLatin1(ext));
  }
  return path.isEmpty() ? QImage() : QImage(path);
}

namespace {
// On the platform it comes from the icon is an .icns; here it ships as SVG or PNG.
QString iconBaseName(const QString& name) {
  return QFileInfo(name).suffix().isEmpty() ? name : QFileInfo(name).completeBaseName();
}
}  // namespace

QString Bundle::iconPath() const {
  const QString name = objectForInfoDictionaryKey(QStringLiteral("CFBundleIconFile")).toString();
  if (name.isEmpty()) return {};
  for (const char* ext : {"svg", "png"})
    if (const QString path = pathForResource(iconBaseName(name), QString::fromLatin1(ext)); !path.isEmpty())
      return path;
  return {};
}

QIcon Bundle::icon() const {
  const QString name = objectForInfoDictionaryKey(QStringLiteral("CFBundleIconFile")).toString();
  if (name.isEmpty()) return {};
  for (const char* ext : {"svg", "png"})
    if (const QString path = pathForResource(iconBaseName(name), QString::fromLatin1(ext)); !path.isEmpty()) {
      // A file Qt cannot read (no SVG support, a broken file) draws nothing.
      const QIcon icon(path);
      if (!icon.pixmap(32, 32).isNull()) return icon;
    }
  return {};
}

namespace {

std::function<void(const QString&)>& checkedHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

bool refuse(QString* why, const QString& reason) {
  if (why) *why = reason;
  return false;
}

// The owner and mode rule of code this process may run, on the file's state.
bool isTrustedCode(const struct stat& st, QString* why) {
  if (!S_ISREG(st.st_mode)) return refuse(why, QStringLiteral("not a regular file"));
  const uid_t uid = ::getuid();
  if (st.st_uid != uid && st.st_uid != 0) return refuse(why, QStringLiteral("owned by another user"));
  if (st.st_mode & S_IWOTH) return refuse(why, QStringLiteral("writable by others"));
  if (st.st_mode & S_IWGRP) {
    // Group write is harmless only through the user's own private group (the
    // group named after the user, with no other members).
    const passwd* pw = ::getpwuid(uid);
    const group* gr = ::getgrgid(st.st_gid);
    const bool privateGroup =
        pw && gr && st.st_gid == pw->pw_gid && qstrcmp(gr->gr_name, pw->pw_name) == 0 &&
        (!gr->gr_mem || !gr->gr_mem[0] || (qstrcmp(gr->gr_mem[0], pw->pw_name) == 0 && !gr->gr_mem[1]));
    if (!privateGroup) return refuse(why, QStringLiteral("writable by its group"));
  }
  return true;
}

// Opens code to check and load: never through a link in the file's place,
// never waiting on a FIFO there.
bool openCode(const RegularFile& file, QString* why) {
  if (file.isOpen()) return true;
  return refuse(why, file.status() == RegularFile::Status::Missing ? QStringLiteral("no such file") : file.error());
}

}  // namespace

bool Bundle::isTrustedCodeFile(const QString& path, QString* why) {
  RegularFile file(path, O_NOFOLLOW);
  return openCode(file, why) && isTrustedCode(file.info(), why);
}

int Bundle::openTrustedCodeFile(const QString& path, QString* why) {
  RegularFile file(path, O_NOFOLLOW);
  if (!openCode(file, why) || !isTrustedCode(file.info(), why)) return -1;
  if (checkedHook()) checkedHook()(path);
  return file.release();
}

bool Bundle::isCompleteSharedObject(const QString& path, QString* why) {
  RegularFile file(path);
  return openCode(file, why) &&
         loadable::isCompleteSharedObject(file.descriptor(), static_cast<quint64>(file.info().st_size), why);
}

void Bundle::setCheckedHook(std::function<void(const QString& executable)> hook) { checkedHook() = std::move(hook); }

bool Bundle::load() {
  std::unique_lock lock(d_->mutex);
  if (d_->loaded) return true;
  lock.unlock();
  const QString exe = executablePath();
  QString why;
  if (infoStatus_ != plist::ReadStatus::Ok) {
    why = QStringLiteral("no readable Info.plist");
  } else if (exe.isEmpty()) {
    why = QStringLiteral("no executable");
  } else {
    // The file is opened once and its owner and mode checked; what is loaded
    // is a private copy of what the loader maps of it (loadable::copyToLoad),
    // read from that open file and checked whole itself: neither a file
    // swapped in the folder nor one rewritten in place meanwhile changes what
    // is loaded.
    RegularFile code(exe, O_NOFOLLOW);
    int copy = -1;
    if (openCode(code, &why) && isTrustedCode(code.info(), &why) &&
        (copy = loadable::copyToLoad(code.descriptor(), QFileInfo(exe).fileName(), &why)) >= 0) {
      // The name the file had when it was opened.
      const QString opened =
          QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(code.descriptor())).symLinkTarget();
      const QString lib = opened.isEmpty() ? canonicalPath(exe) : opened;
      const QByteArray loadName = loadNameOf(copy);
      if (checkedHook()) checkedHook()(exe);
      ClassRegistry::setLibraryPath(loadName, lib);
      dlerror();
      void* handle = ::dlopen(loadName.constData(), RTLD_NOW | RTLD_LOCAL);
      if (handle) {
        lock.lock();
        d_->handle = handle;
        d_->codeFile = std::exchange(copy, -1);  // kept: the loader knows the library by it
        d_->loaded = true;
        d_->library = lib;
        lock.unlock();
        {
          Globals& g = globals();
          std::lock_guard glock(g.mutex);
          g.byLibrary.insert(lib, this);
          // Classes asked about before the code was ours may have cached another bundle.
          for (const QMetaObject* m : ClassRegistry::classesInLibrary(lib)) g.byClass.insert(m, this);
        }
        tv_bundle_code_loaded(loadName.constData());
        return true;
      }
      const char* err = dlerror();
      why = err ? QString::fromLocal8Bit(err) : QStringLiteral("cannot load");
    }
    if (copy >= 0) ::close(copy);
  }
  lock.lock();
  d_->loadError = why;
  return false;
}

bool Bundle::isLoaded() const {
  std::lock_guard lock(d_->mutex);
  return d_->loaded;
}

QString Bundle::loadError() const {
  std::lock_guard lock(d_->mutex);
  return d_->loadError;
}

QList<const QMetaObject*> Bundle::registeredClasses() const {
  QString lib;
  {
    std::lock_guard lock(d_->mutex);
    lib = d_->library;
  }
  return lib.isEmpty() ? QList<const QMetaObject*>() : ClassRegistry::classesInLibrary(lib);
}

const QMetaObject* Bundle::classNamed(const QString& name) const {
  for (const QMetaObject* m : registeredClasses())
    if (QLatin1String(m->className()) == name) return m;
  return nullptr;
}

const QMetaObject* Bundle::principalClass() {
  if (!load()) return nullptr;
  const QVariant v = info_.value(QStringLiteral("NSPrincipalClass"));
  if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
    return classNamed(v.toString());
  }
  const QList<const QMetaObject*> own = registeredClasses();
  return own.isEmpty() ? nullptr : own.first();
}

}  // namespace tv
