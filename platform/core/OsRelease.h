#pragma once
// The operating system's identification (os-release(5)): <root>/etc/os-release,
// else <root>/usr/lib/os-release. An empty root is the real one.
#include <QByteArray>
#include <QHash>
#include <QString>

namespace tv::osrelease {

// The fields of an os-release text, values unquoted (shell-style quotes and
// backslash escapes). Comments, blank and malformed lines are left out.
QHash<QString, QString> parse(const QByteArray& text);

// The system's name as file managers show it for "/": NAME, "Linux" where the
// file has none (the format's default), empty where neither file can be read.
QString name(const QString& root = QString());

}  // namespace tv::osrelease
