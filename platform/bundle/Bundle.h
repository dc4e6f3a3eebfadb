#pragma once
// Bundles as the system knows them: a folder `NAME.ext/Contents/` with Info.plist,
// MacOS/<executable> (an ELF shared library) and Resources/ (images, `.lproj`
// folders of `.strings` tables), or a shallow folder with those files at its top
// (`NAME.framework/`). Info.plist is read when the bundle object is made, before
// any code is loaded. Loading is dlopen(RTLD_NOW | RTLD_LOCAL) of the file as
// it was opened and checked (/proc/<pid>/fd/N of a copy); the classes the
// library registers while loading (ClassRegistry) are the bundle's classes.
// One bundle object per folder, kept for the life of the process.
#include "platform/core/PropertyList.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tv {

class Bundle : public QObject {
  Q_OBJECT
 public:
  // The process's main bundle: the `.app` around the executable, else the
  // executable's folder. Its identifier is tv::process::mainBundleIdentifier().
  // Its first use installs the main-bundle lookup of the views' labels.
  static Bundle* mainBundle();
  // The bundle of the folder at `path`, made once per folder; null when no
  // folder exists there. Its paths (bundlePath and all made from it) are the
  // folder's canonical path, links resolved, however `path` named it.
  static Bundle* bundleWithPath(const QString& path);
  // A bundle made in this process with that identifier: a loaded one first,
  // else the first made whose folder is still there.
  static Bundle* bundleWithIdentifier(const QString& identifier);
  // The bundle whose code defines the class: a loaded bundle's executable, a
  // framework library `libNAME.so` beside a `NAME.framework` folder, else the
  // main bundle.
  static Bundle* bundleForClass(const QMetaObject* meta);
  static Bundle* bundleForLibrary(const QString& libraryPath);
  static QList<Bundle*> allBundles();
  // The application bundle an extension bundle lies in
  // (<app>/Contents/PlugIns/<name>.appex gives <app>); empty when it lies
  // in no application's PlugIns folder.
  static QString applicationAroundExtension(const QString& extensionBundle);

  // Code files a bundle may load: a regular file (not a link) owned by the user
  // or by root that nobody else can write (group write only through the user's
  // own private group). Anything else is refused without loading it.
  static bool isTrustedCodeFile(const QString& path, QString* why = nullptr);
  // Opens code to run: the file at `path`, once and never through a link,
  // kept only when it passes isTrustedCodeFile's rule. The caller owns the
  // descriptor (-1 and `why` when refused); what runs from /proc/self/fd/N of
  // it is the file checked, whatever the path names by then.
  static int openTrustedCodeFile(const QString& path, QString* why = nullptr);
  // Whether the file is a whole ELF shared object of this machine: headers in
  // the file, every loadable segment within its size, and what the loader
  // maps within a module's size (loadable::kMaxLoadedBytes). A truncated copy
  // would otherwise fault inside the dynamic loader.
  static bool isCompleteSharedObject(const QString& path, QString* why = nullptr);
  // Tests: called with the executable's path once its open file passed the
  // checks, just before that file is loaded (or, from openTrustedCodeFile,
  // handed back to be run).
  static void setCheckedHook(std::function<void(const QString& executable)> hook);

  QString bundlePath() const { return path_; }
  QString bundleIdentifier() const;
  QVariantMap infoDictionary() const { return info_; }
  QVariant objectForInfoDictionaryKey(const QString& key) const { return info_.value(key); }
  // Whether Info.plist was read (Missing, Malformed, ... when not).
  plist::ReadStatus infoStatus() const { return infoStatus_; }

  QString executablePath() const;  // empty when Info names no executable
  QString resourcePath() const;
  QString builtInPlugInsPath() const;
  QString privateFrameworksPath() const;
  QString developmentLocalization() const;  // CFBundleDevelopmentRegion, else "en"
  // The bundle's localisations (`.lproj` names without the extension) in the
  // order they are searched for the current locale.
  QStringList preferredLocalizations() const;

  // Resources/<name>.<type> first, then the preferred `.lproj` folders; an
  // empty type takes `name` as the whole file name. Empty when missing.
  QString pathForResource(const QString& name, const QString& type) const;
  // The string for `key` in `table` ("Localizable" when empty), searched through
  // the preferred localisations in order; when no table has it: `value` when not
  // empty, else the key itself.
  QString localizedString(const QString& key, const QString& value = {}, const QString& table = {}) const;
  // An image resource by name (with or without extension); null when missing.
  QImage imageForResource(const QString& name) const;
  // The bundle's icon: the CFBundleIconFile resource (with or without its
  // extension; SVG, else PNG), which stays sharp at any size. Null when
  // missing.
  QIcon icon() const;
  // The file of that icon (SVG, else PNG); empty when missing.
  QString iconPath() const;

  // Loads the executable once; false (and loadError) when there is none, when
  // it is not trusted or when the dynamic loader refuses it. Never logs.
  bool load();
  bool isLoaded() const;
  // Makes the bundle the one of the code linked into the program itself (a
  // tool or a test built with a module's classes, where the host loads its
  // bundle): those classes find their texts and resources in it, as loaded.
  // Not a load: the bundle's own executable is never opened.
  void adoptProgramCode();
  QString loadError() const;

  // NSPrincipalClass among the classes of the bundle's own code (never a class
  // of another library of that name); without the key, the bundle's first
  // class. Loads the bundle when needed; null when nothing fits.
  const QMetaObject* principalClass();
  const QMetaObject* classNamed(const QString& name) const;
  QList<const QMetaObject*> registeredClasses() const;

  ~Bundle() override;

 private:
  explicit Bundle(const QString& path, bool isMain);
  void markLoadedAs(const QString& libraryPath);

  struct Private;
  std::unique_ptr<Private> d_;
  QString path_;
  bool main_ = false;
  bool deep_ = false;  // Contents/ layout
  QVariantMap info_;
  plist::ReadStatus infoStatus_ = plist::ReadStatus::Missing;
};

}  // namespace tv
