#pragma once
// Mounts and unmounts as workspace notifications. The kernel marks the mount
// table with a priority event on every change; a notifier on the main thread
// wakes only then, compares the mount points with the last ones and posts
// did-mount for each new one and did-unmount for each gone one on
// NotificationCenter::workspaceCenter() (userInfo "NSDevicePath": the mount
// point). Linux announces neither a coming unmount nor a rename: nothing posts
// those two names but the system's own code.
#include <QString>
#include <QStringList>

namespace tv {

inline const QString kWorkspaceDidMount = QStringLiteral("NSWorkspaceDidMountNotification");
inline const QString kWorkspaceDidUnmount = QStringLiteral("NSWorkspaceDidUnmountNotification");
inline const QString kWorkspaceDidRenameVolume = QStringLiteral("NSWorkspaceDidRenameVolumeNotification");
inline const QString kWorkspaceWillUnmount = QStringLiteral("NSWorkspaceWillUnmountNotification");
inline const QString kWorkspaceDevicePathKey = QStringLiteral("NSDevicePath");

// Starts the watcher once per process (on the main thread; from another thread
// it is queued there). Without an application object or a readable mount
// table nothing is watched.
void startMountMonitor();

// Posts what changed between two lists of mount points; what the watcher does
// on each event.
void postMountChanges(const QStringList& before, const QStringList& after);

}  // namespace tv
