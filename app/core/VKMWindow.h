#pragma once
// The panel a status item opens: a stand-alone module's window or the combined
// window. It owns what depends on the window mode (0 drop-down panel under the
// status item, 1 detached floating window, 2 application-style window with a
// taskbar entry): stacking, workspaces, native window kind, placement, frame
// memory per module id, keeping on screen, the open/close toggle and its keys.
//
// Frames are in the system's screen coordinates (origin bottom left of the
// primary screen, y up); VKMWindowPlacement converts at the Qt edge.
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/core/JNQWindowTitleBar.h"
#include "app/core/VKMWindowContentView.h"
#include "app/core/VKMWindowPlacement.h"
#include "platform/gui/CloseKey.h"
#include "platform/core/UserDefaults.h"
#include "platform/status/StatusItem.h"

namespace tv {
class ScreenChanges;
}

class VKMWindow : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qint64 windowMode READ windowMode WRITE setWindowMode NOTIFY windowModeChanged)
  Q_PROPERTY(bool isInAllSpace READ isInAllSpace WRITE setIsInAllSpace)
  Q_PROPERTY(bool isFloating READ isFloating WRITE setIsFloating)
  Q_PROPERTY(QString bundleIdentifier READ bundleIdentifier WRITE setBundleIdentifier)
  Q_PROPERTY(tv::StatusItem* statusItem READ statusItem WRITE setStatusItem)

 public:
  // Window levels and the bits of the mode table.
  static constexpr int NormalLevel = 0;
  static constexpr int StatusLevel = 25;
  enum CollectionBehavior : qint64 { CanJoinAllSpaces = 1, Transient = 8 };
  enum StyleMask : qint64 { Closable = 2, Miniaturizable = 4, UtilityWindow = 16, NonactivatingPanel = 128 };

  explicit VKMWindow(QWidget* parent = nullptr);
  ~VKMWindow() override;

  Q_INVOKABLE void awakeFromNib();
  void initializeWindow();
  void registerNotification();
  void registerNotification2();
  // Unbinds and stops observing; called before the window is released.
  Q_INVOKABLE void cleanHouse();

  VKMWindowContentView* contentView() const { return contentView_; }
  // Installs the content view (filling the window) and caps its height.
  void setContentView(VKMWindowContentView* view);
  JNQWindowTitleBar* titlebar() const { return titlebar_; }
  void setTitlebar(JNQWindowTitleBar* bar) { titlebar_ = bar; }

  qint64 windowMode() const { return windowMode_; }
  void setWindowMode(qint64 mode);
  bool isFloating() const { return isFloating_; }
  void setIsFloating(bool floating);
  bool isInAllSpace() const { return isInAllSpace_; }
  void setIsInAllSpace(bool inAllSpace);
  QString bundleIdentifier() const { return bundleIdentifier_; }
  void setBundleIdentifier(const QString& identifier);
  tv::StatusItem* statusItem() const;
  void setStatusItem(tv::StatusItem* item);

  // Show (or, when visible outside mode 2, hide) and hide.
  Q_INVOKABLE void openWindow();
  Q_INVOKABLE void closeWindow();
  Q_INVOKABLE void restoreWindowPosition();
  void moveWindowAsPerWindowMode();
  // The drop-down frame for `frame` (the current frame when null) on a screen.
  QRectF menubarWindowConstraintsForScreen(const std::optional<VKMWindowPlacement::Screen>& screen,
                                           const QRectF& frame);
  float menubarHeight() const { return 25.0f; }
  float menubarHeight(const std::optional<VKMWindowPlacement::Screen>& screen) const;
  // The screen a drop-down panel belongs to: the one holding the status item's
  // click point, else the primary screen.
  std::optional<VKMWindowPlacement::Screen> windowScreen() const;
  // The screen holding most of the window, else the primary one.
  std::optional<VKMWindowPlacement::Screen> currentScreen() const;

  // Frame memory. saveWindowPosition writes the multi-screen frame at once;
  // a drag's steps hold it, written once the moves settle (or the window
  // goes, as at a quit).
  void saveWindowPosition();
  void loadExtraWindowFrame();
  QString mhExtraWindowFrameForIdentifier() const;
  QString loadExistingFrame() const;
  std::optional<QRectF> reAdjustSavedFrameWithCurrentHeight(const QString& frame) const;
  void screensConfigurationDidChange();
  // Applies a remembered frame unless its top edge lies below 0.
  bool setFrameUsingName(const QString& name);
  QString frameAutosaveName() const { return frameAutosaveName_; }
  // Setting a name restores the frame remembered under it.
  void setFrameAutosaveName(const QString& name);
  QString windowFrameString() const { return windowFrameString_; }
  // The window is as large as its content: as wide as its panels (laid out
  // for their own width) and as tall as its stack, up to the height cap,
  // beyond which the stack scrolls. The window manager is told this size as
  // both minimum and maximum, so it offers no resize in any mode.
  void setContentSize(const QSize& size);
  bool isWindowBeingManuallyMoved() const { return isWindowBeingManuallyMoved_; }
  // The user starts moving the window (a press on its background) and ends.
  void windowWillMove();
  void windowDidEndMove();

  // Content height cap: the visible height of the window's screen.
  void createConstraintMaxContentViewHeight();
  void updateMaxContentViewHeight();
  QRectF currentMaxFrame() const;
  float titlebarHeight() const { return 0.0f; }
  double maxContentViewHeight() const { return maxContentViewHeight_; }

  // The frame in the system's coordinates; setting it runs constrainFrameRect.
  QRectF frame() const;
  void setFrame(const QRectF& frame, bool display);
  QRectF constrainFrameRect(const QRectF& frame, const std::optional<VKMWindowPlacement::Screen>& screen) const;

  int level() const { return level_; }
  void setLevel(int level);
  qint64 collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(qint64 behavior);
  qint64 styleMask() const { return styleMask_; }
  void setStyleMask(qint64 mask);
  bool isMovableByWindowBackground() const { return movable_; }
  void setMovableByWindowBackground(bool movable) { movable_ = movable; }
  bool isMainWindow() const { return false; }
  bool isKeyWindow() const { return true; }
  double alphaValue() const { return windowOpacity(); }
  void setAlphaValue(double alpha) { setWindowOpacity(alpha); }
  bool isMiniaturized() const { return isMinimized(); }
  // The panel's own dark or light look (its background colour); its controls
  // (pop-up buttons and their lists, check boxes, fields) take a palette of
  // that look, whatever the desktop's.
  void setVibrantAppearance(bool dark);
  bool isVibrantDark() const { return vibrantDark_; }

  // Hides and shows again (a new native window after a flags change), without
  // counting as a close or a loss of activation.
  void reorderFront();
  // Cuts the window's corners where no compositor can show them see-through.
  void updateShapeMask();
  // A see-through panel asks the compositor to blur what lies behind its
  // outline where the compositor offers that (asked at each showing), and
  // withdraws the request otherwise; its tint follows.
  void updateBlurBehind();
  // The window lost activation to another application: the outside-click rule's
  // trigger (the desktop tells no application about other applications' clicks).
  void notifyActivationLost();

  // The screens in the system's coordinates; tests may replace the source.
  static QList<VKMWindowPlacement::Screen> screens();
  static void setScreenSource(std::function<QList<VKMWindowPlacement::Screen>()> source);
  // The status item's place and the point of its last click.
  VKMWindowPlacement::Anchor anchor() const;
  static QRectF primaryQtGeometry();
  static bool compositorRunning();
  // Puts a window on every workspace (or its own) where the window manager
  // supports it; does nothing elsewhere.
  static void setOnAllWorkspaces(QWidget* window, bool all);
  // Which native window flags a mode and level give.
  static Qt::WindowFlags nativeFlags(int level);

 signals:
  void windowModeChanged();
  void activationLost();
  void didBecomeKey();
  void didResignKey();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyNativeFlags();
  void applyWorkspaces();
  // What the window manager is told of the window's kind: a panel (modes 0
  // and 1) skips taskbars and pagers and is a utility window; the
  // application-style window is neither.
  void applyKindHints();
  void sendToStatusItemView(const char* selector);
  // A frame held for writing until the moves settle: the suite's file, the
  // key, and what the file held there when the first move came.
  struct HeldFrame {
    bool held = false;
    QString suite;
    QString key;
    QVariant before;
  };
  static void hold(HeldFrame& held, const tv::UserDefaults& suite, const QString& key);
  static void writeHeld(HeldFrame& held, const QString& value);
  // Notes the frame as the one to restore on the screens (none in mode 0 or
  // with one screen): held, not yet written. False where none is noted.
  bool holdWindowPosition();
  void scheduleFrameSave();
  void saveSettledFrame();
  // Fixes the size at the content's, its height within the cap.
  void applySizeLimits();
  // The content view's rounded outline, in the window's pixels.
  QRegion outlineRegion() const;

  QPointer<VKMWindowContentView> contentView_;
  QPointer<JNQWindowTitleBar> titlebar_;
  bool isWindowBeingManuallyMoved_ = false;
  QString windowFrameString_;
  double maxContentViewHeight_ = 0;
  bool isInAllSpace_ = false;
  bool isFloating_ = false;
  qint64 windowMode_ = -1;
  QString bundleIdentifier_;
  QPointer<tv::StatusItem> statusItem_;

  int level_ = NormalLevel;
  qint64 collectionBehavior_ = 0;
  qint64 styleMask_ = 0;
  bool movable_ = false;
  QString frameAutosaveName_;
  bool vibrantDark_ = true;
  bool initialized_ = false;
  bool applyingFrame_ = false;
  bool reshowing_ = false;
  bool closing_ = false;
  QSize contentSize_;
  bool blurOffered_ = false;
  qint64 frameSaveTimer_ = 0;
  HeldFrame heldFrame_;         // "NSWindow Frame <name>", standard defaults
  HeldFrame heldScreensFrame_;  // the multi-screen frame, group suite
  QPointer<tv::ScreenChanges> screenChanges_;
  // Escape and Ctrl+W close the panel when let go.
  tv::CloseKey closeKey_{tv::CloseKey::escapeOrCommandW, [this] { closeWindow(); }};
};
