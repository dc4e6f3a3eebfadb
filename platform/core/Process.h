#pragma once
// What kind of process this is and which bundle is its main bundle. Set once by
// each executable's main() before anything else runs.
#include <QString>

namespace tv::process {

enum class Kind { Application, Extension };

Kind kind();
void setKind(Kind kind);

// The main bundle's identifier (the sandbox container's name).
QString mainBundleIdentifier();
void setMainBundleIdentifier(const QString& identifier);

// The NSExtension point identifier of the main bundle, empty in applications.
QString extensionPointIdentifier();
void setExtensionPointIdentifier(const QString& identifier);

}  // namespace tv::process
