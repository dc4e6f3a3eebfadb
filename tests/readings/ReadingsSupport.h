#pragma once
// Shared by the readings tests: environment overrides and fixture trees that a
// test may change.
#include "tests/support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace readings {

// Sets an environment variable for the scope's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    previous_ = qgetenv(name);
    qputenv(name, value.toUtf8());
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, previous_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray previous_;
};

// A writable copy of fixture folders, one per root ("proc", "sys").
class Tree {
 public:
  Tree() = default;
  QString path(const QString& relative = {}) const { return dir_.path() + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative); }
  // Copies tests/fixtures/readings/<fixture> to <relative>, links kept as links.
  void copy(const QString& fixture, const QString& relative) {
    const QString from = tvtest::fixture(QStringLiteral("readings/") + fixture);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QDir().mkpath(path(relative));
    while (it.hasNext()) {
      const QString source = it.next();
      const QFileInfo info(source);
      const QString target = path(relative) + source.mid(from.size());
      if (info.isSymLink()) {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::link(QFile::symLinkTarget(source), target);
      } else if (info.isDir()) {
        QDir().mkpath(target);
      } else {
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QFile::copy(source, target);
      }
    }
  }
  void write(const QString& relative, const QByteArray& text) const { tvtest::writeFile(path(relative), text); }
  void remove(const QString& relative) const { QFile::remove(path(relative)); }

 private:
  QTemporaryDir dir_;
};

}  // namespace readings
