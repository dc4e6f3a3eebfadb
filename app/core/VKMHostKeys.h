#pragma once
// Settings keys and notification names the host's start-up, module loading and
// preferences share.
#include <QString>

namespace vkmhost {
// Group-suite keys.
inline const QString kModuleStatus = QStringLiteral("moduleStatus");  // id -> {moduleStatus, showInMenuBar}
inline const QString kModuleStatusEntry = QStringLiteral("moduleStatus");
inline const QString kLastLaunchDate = QStringLiteral("lastLaunchDate");
inline const QString kCurrentReleaseVersion = QStringLiteral("currentReleaseVersion");
inline const QString kWindowTransparency = QStringLiteral("vkmWindowTransparency");
inline const QString kWindowColorAsMenuBar = QStringLiteral("vkmWindowColorAsMenuBar");
inline const QString kSlideCombinedSpacing = QStringLiteral("vkmSlideCombinedSpacing");

// In-process notifications.
inline const QString kModuleSettingsChanged = QStringLiteral("VKMModuleSettingsChanged");
inline const QString kWindowTransparencyChange = QStringLiteral("VKMWindowTransparencyChange");
inline const QString kUpdateCombinedSpacing = QStringLiteral("VKMUpdateCombinedSpacing");
inline const QString kPreferenceWindowDidOpen = QStringLiteral("JNVKMPreferenceWindowDidOpen");
inline const QString kDropboxAuthCallback = QStringLiteral("YRDROPBOXAUTHCALLBACK");
inline const QString kConnectBTNotification = QStringLiteral("YRConnectBTNotification");
inline const QString kDisconnectBTNotification = QStringLiteral("YRDisconnectBTNotification");

// The status id of the combined item and window.
inline const QString kCombinedWindowId = QStringLiteral("com.brantholm.combinedwindow");

// Module ids the default-off lists name.
inline const QString kGPU = QStringLiteral("com.brantholm.vkmGPU");
inline const QString kBT = QStringLiteral("com.brantholm.vkmBT");
inline const QString kFans = QStringLiteral("com.brantholm.vkmFans");
inline const QString kTEMP = QStringLiteral("com.brantholm.vkmTEMP");
inline const QString kDisk = QStringLiteral("com.brantholm.vkmDisk");
inline const QString kNET = QStringLiteral("com.brantholm.vkmNET");

// The URL scheme the application handles.
inline const QString kUrlScheme = QStringLiteral("tallyvane");
}  // namespace vkmhost
