#pragma once
// Where module bundles are installed, as the host looks for them, and the
// module ids they carry (read from their Info.plist; no code is loaded).
#include <QString>
#include <QStringList>

namespace tv {
class Bundle;
}

namespace VKMModuleBundles {

inline const QString kSuffix = QStringLiteral(".vkmbundle3");

// The group container's "external-modules" folder, found from an
// Application Support folder (five levels below the user's Library); empty
// for an empty one.
QString externalModulesFolder(const QString& applicationSupport);
// The folders of modules installed apart from the application, in the order
// the host loads them: "Application Support/Tally Vane/PlugIns" of the user's
// Library (the one beside `applicationSupport`, a sandbox container's) and of
// the local domain, then the external-modules folder.
QStringList externalFolders(const QString& applicationSupport);
// The application's Application Support folder, for a process other than it.
QString hostApplicationSupport();
// The module ids of the bundles in `folders` and their subfolders, sorted,
// each once.
QStringList identifiersIn(const QStringList& folders);
// Why `bundle` is not for this machine, read from its Info.plist before any
// code loads (it asks for a laptop, or for fans, that the machine lacks), in
// words for a log line or a message; empty when it is. Without fans, the
// words say whether the model has none or none can be read.
QString notForThisMachine(const tv::Bundle* bundle, bool isLaptop, bool hasFans);

}  // namespace VKMModuleBundles
