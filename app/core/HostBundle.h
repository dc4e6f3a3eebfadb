#pragma once
// The application's own bundle: its Info keys, its folders and its string
// tables. It is the process's main bundle; tests point it at a bundle folder
// of their own, since a test executable has no application bundle around it.
#include <QString>

namespace tv {
class Bundle;
}

namespace host {

tv::Bundle* applicationBundle();
// Null restores the main bundle.
void setApplicationBundle(tv::Bundle* bundle);

// The string for `key` in the bundle's "Localizable" table; the key itself
// when the table lacks it.
QString localized(const QString& key);
// An Info string key, empty when missing or not a string.
QString infoString(const QString& key);
// CFBundleVersion as an integer; 0 when missing or not a number.
qint64 bundleVersion();
// Where the built-in module bundles sit: the frameworks folder, whose plug-in
// locator framework carries them in its PlugIns folder.
QString builtInModulesFolder();

// The name desktops show for the application, its desktop entry and its
// windows' icon, from the bundle: CFBundleName ("Tally Vane", also the
// window class taskbars and GNOME's bar fall back to, and the title of
// windows without one, such as alerts), the entry "tallyvane.desktop" and
// the CFBundleIconFile picture. Before any window is made.
void applyApplicationIdentity();
inline constexpr char kDesktopEntryName[] = "tallyvane";

}  // namespace host
