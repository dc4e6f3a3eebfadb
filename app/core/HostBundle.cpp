#include "app/core/HostBundle.h"

#include "platform/bundle/Bundle.h"

#include <QGuiApplication>

namespace host {
namespace {
tv::Bundle*& override() {
  static tv::Bundle* bundle = nullptr;
  return bundle;
}
}  // namespace

tv::Bundle* applicationBundle() {
  tv::Bundle* b = override();
  return b ? b : tv::Bundle::mainBundle();
}

void setApplicationBundle(tv::Bundle* bundle) { override() = bundle; }

QString localized(const QString& key) { return applicationBundle()->localizedString(key, QString()); }

QString infoString(const QString& key) {
  const QVariant v = applicationBundle()->objectForInfoDictionaryKey(key);
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

qint64 bundleVersion() {
  // The integer value of the string, as the system reads it: leading digits.
  const QString s = infoString(QStringLiteral("CFBundleVersion")).trimmed();
  qsizetype n = 0;
  if (n < s.size() && (s[n] == u'-' || s[n] == u'+')) ++n;
  while (n < s.size() && s[n].isDigit()) ++n;
  bool ok = false;
  const qint64 v = s.left(n).toLongLong(&ok);
  return ok ? v : 0;
}

QString builtInModulesFolder() {
  tv::Bundle* bundle = applicationBundle();
  return bundle ? bundle->privateFrameworksPath() : QString();
}

void applyApplicationIdentity() {
  const QString name = infoString(QStringLiteral("CFBundleName"));
  // Qt takes the application's name for the class of its X11 windows, which
  // is what taskbars and GNOME's bar show where no desktop entry matches.
  QCoreApplication::setApplicationName(name.isEmpty() ? QStringLiteral("Tally Vane") : name);
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryName));
  if (tv::Bundle* bundle = applicationBundle()) {
    const QIcon icon = bundle->icon();
    if (!icon.isNull()) QGuiApplication::setWindowIcon(icon);
  }
}

}  // namespace host
