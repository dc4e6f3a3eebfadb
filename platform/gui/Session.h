#pragma once
// The display session a process runs in. Before QApplication exists: the Qt
// platform to start on, or the one line that says what is missing (Qt aborts
// inside QApplication where none of the platforms it would try can start).
// Once it runs: what the session lets the application see.
//
// In a Wayland session no window may place itself, yet panels must hang under
// their tray items: where the session runs Xwayland and nobody chose a
// platform, the application's windows run on X11 through it.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tv::session {

// What a start finds.
struct Displays {
  QByteArray chosen;           // QT_QPA_PLATFORM as set (empty: Qt's own choice)
  bool wayland = false;        // a Wayland session (WAYLAND_DISPLAY, or its session type)
  bool x11 = false;            // an X display (DISPLAY; Xwayland in a Wayland session)
  bool waylandPlugin = false;  // Qt can load its "wayland" platform
};

// The decision.
struct Start {
  QByteArray platform;  // the platform to start Qt on; empty: as chosen, or Qt's own choice
  QString note;         // a line to print before going on
  QString missing;      // not empty: nothing Qt would try can start; the line to print
};

// `placesWindows`: the process opens windows that must be placed (the host's
// panels): it runs through Xwayland where the session has it. Without a
// display server at all a start runs offscreen. A platform chosen by the user
// stands, unless it cannot start (Qt's Wayland plugin missing, no X display).
Start choose(const Displays& displays, bool placesWindows);
// The environment and the installed plugins of this process.
Displays current();

// Whether a Qt platform plugin with that key (case does not count) lies in
// one of the folders, told by the plugin's metadata read from the file: no
// plugin code is loaded.
bool hasPlatformPlugin(const QStringList& folders, const QString& key);
// The folders Qt looks for platform plugins in, in its order.
QStringList platformPluginFolders();

// --- once QApplication exists ---

// Qt runs on its Wayland platform.
bool isWayland();
// Qt runs on X11 whose server is Xwayland: the pointer is seen, and presses
// are heard, only over X windows.
bool isXwayland();
// Whether QCursor::pos() tells where the pointer is now, wherever it is.
bool pointerReadable();

}  // namespace tv::session
