#pragma once
// Where the platform's folders live on Linux. The user's macOS home domain is
// emulated under one folder; readings of /proc and /sys go through roots that
// tests can move onto fixture trees.
#include <QString>

namespace tv::paths {

// The emulated home: $TALLYVANE_HOME, else $XDG_DATA_HOME/tallyvane, else
// ~/.local/share/tallyvane.
QString home();
QString userLibrary();                           // home()/Library
QString localLibrary();                          // $TALLYVANE_LOCAL_LIBRARY or /usr/local/share/tallyvane/Library
QString groupContainer(const QString& groupId);  // Library/Group Containers/<id>
QString containerData(const QString& bundleId);  // Library/Containers/<id>/Data
// The process's own sandboxed Application Support folder (of its main bundle id).
QString applicationSupport();
QString procRoot();  // $TALLYVANE_PROC_ROOT or /proc
QString sysRoot();   // $TALLYVANE_SYS_ROOT or /sys

}  // namespace tv::paths
