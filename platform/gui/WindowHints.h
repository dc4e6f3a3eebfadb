#pragma once
// What a top-level window tells the X11 window manager beyond Qt's flags
// (EWMH). Nothing happens off X11.
#include <QRegion>
#include <optional>

class QSize;
class QWidget;

namespace tv::WindowHints {

// Keeps the window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and
// _SKIP_PAGER), or lets it back. Window managers forget a window's state when
// it is withdrawn, and Qt keeps what it finds when it maps one: call it before
// every showing (a show event comes before the window is mapped). Qt makes a
// new X11 window as it shows one whose stacking flags changed: call it once
// more after such a showing (a mapped window asks the window manager).
void setSkipTaskbar(QWidget* window, bool skip);

// Sets _NET_WM_WINDOW_TYPE to DOCK alone. Window managers read the type once,
// when they take the window on: call it after create(), before the first show.
void markAsDock(QWidget* window);

// Puts _NET_WM_WINDOW_TYPE_UTILITY first among the window's types (Qt's own
// stay after it), or takes it out: a panel that is no application window,
// without being transient. Qt names an unmapped window of its own as the
// parent of every transient window that has none (a Qt::Tool), which window
// managers warn of (GNOME's at each showing). Window managers read the type
// as they take the window on, and mutter and KWin follow a change: call it
// before every showing, after a showing that made a new native window, and
// when a shown window changes its kind.
void setUtility(QWidget* window, bool utility);

// Makes a dialog that no window of ours holds a window of its own that says
// it is a dialog (_NET_WM_WINDOW_TYPE_DIALOG first, set at each showing).
// Qt makes every transient window without a parent (a Qt::Dialog, a
// Qt::Tool) transient for an unmapped window of its own, which window
// managers warn of (GNOME's at each showing); a dialog with a parent, or
// given a transient parent, is left as it is. Call it before the dialog is
// first shown. Nothing changes off X11.
void setDialogWithoutParent(QWidget* dialog);

// Shows the window on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF) or on the
// current one only; a mapped window asks the window manager.
void setOnAllDesktops(QWidget* window, bool all);

// Makes `size` the window's base size, on the widget and on its native window
// alike. Under a fractional scale Qt asks for 2-pixel size steps from the base
// size, and a window manager keeping to them cuts a pixel off an odd size
// measured from any other base. Call it before the window takes that size and
// before it is shown.
void setBaseSizeToSize(QWidget* window, const QSize& size);

// Whether a compositor runs (an owner of _NET_WM_CM_S0), decided once; true
// off X11, where the window system composites.
bool compositorRunning();

// Whether the compositor blurs what lies behind a window that asks for it:
// KWin's blur effect marks the root window with a property named
// _KDE_NET_WM_BLUR_BEHIND_REGION while it is loaded. Asked anew each time
// (the effect can be switched off); false off X11. Whether anything can be
// see-through at all is compositorRunning's question.
bool blurBehindOffered();

// Asks for the blur behind the window over `region` (logical pixels of the
// window; an empty region: the whole window), or withdraws the request
// (nullopt): KWin's _KDE_NET_WM_BLUR_BEHIND_REGION on the window. Qt makes a
// new X11 window as it shows one whose stacking flags changed: ask again
// after such a showing.
void setBlurBehind(QWidget* window, const std::optional<QRegion>& region);

// The blur region the window asks for, as the X server holds it (native
// pixels), or nullopt where it asks for none.
std::optional<QList<QRect>> blurBehindRequest(QWidget* window);

}  // namespace tv::WindowHints
