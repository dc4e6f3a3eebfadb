#pragma once
// The host side of a Today-style extension: loads one module bundle, drives it
// on a refresh timer of its own and shows the module's today views, compact or
// expanded (the module setting "todayWidget"), with a "Show More" strip. No
// deliverable uses it; the module-host window tool (tools/todayhost) does, to
// look at one module alone.
#include "platform/bundle/ViewController.h"
#include "platform/gui/Button.h"
#include "platform/gui/View.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class VKMDisplaynameForModules;
class VKMIconsForModules;
class VKMPreferencesForModules;
class VKMTimer;
class QVBoxLayout;
namespace tv {
class Bundle;
}

class YRTodayStandAloneViewController : public tv::ViewController {
  Q_OBJECT
  // Module id to module controller, bound to the timer's table.
  Q_PROPERTY(QVariantMap modules READ modules NOTIFY modulesChanged)
 public:
  YRTodayStandAloneViewController();
  ~YRTodayStandAloneViewController() override;

  // Builds the view in code (there is no nib), then viewDidLoad.
  void loadView() override;
  void viewDidLoad() override;
  // The view showing again (its window, or the view itself): the settings
  // are followed again where they were left.
  void viewWillAppear();
  // The view hidden or its window closed: the controller leaves the
  // notification centres.
  void viewWillDisappear();
  void prepareViewClockContent();
  void loadBundles();
  static bool isItForThisPlatform(tv::Bundle* bundle, bool isLaptop, bool hasFans);
  bool isItForThisPlatform(tv::Bundle* bundle) const;
  void addBundle(tv::Bundle* bundle);

  // Extension hooks.
  void widgetPerformUpdateWithCompletionHandler(const std::function<void(int)>& handler) { handler(0); }
  bool widgetAllowsEditing() const { return true; }
  void widgetDidBeginEditing();
  void widgetDidEndEditing();
  QMargins widgetMarginInsetsForProposedMarginInsets(const QMargins&) const { return {}; }

  // Hooks for subclasses.
  virtual tv::Bundle* bundlePlugIns() const { return nullptr; }
  // The folder searched for the module: the built-in PlugIns folder of
  // bundlePlugIns (a host tool may name another).
  virtual QString plugInsFolder() const;
  virtual void updateExpandedStatusSubclass() {}
  virtual QString preferenceKey() const { return QStringLiteral("todayShowMoreGeneric"); }
  static tv::Bundle* specialBundle() { return nullptr; }
  // The module's file name: the main bundle's Info entry VKMBundlePlugin with
  // the extension "vkmbundle3".
  virtual QString pluginFileName() const;
  // The private module, which only the plug-in locator knows how to find: the
  // framework cannot see it, so a host that has it answers here.
  virtual tv::Bundle* privateModuleBundle() const { return nullptr; }

  QString VKMLoc(const QString& key) const;

  Q_INVOKABLE void changeViewType(QObject* sender = nullptr);
  Q_INVOKABLE void showMore(QObject* sender = nullptr);
  Q_INVOKABLE void settingsDidChange(const QVariant& notification = {});
  void updateExpandedStatus();

  QVariantMap modules() const { return modules_; }
  VKMTimer* generalTimer() const { return generalTimer_.get(); }
  QString moduleBundleIdentifier() const { return moduleBundleIdentifier_; }
  // The bundles of the wanted name that were found and not loaded, each as
  // "<path>: <why>" (not for this machine, or its code cannot be loaded).
  QStringList refusedBundles() const { return refusals_; }
  QList<QObject*> extraBundles() const { return extraBundles_; }
  bool isItMacbook() const { return isItMacbook_; }
  bool isItHasFans() const { return isItHasFans_; }
  bool isNotifierReady() const { return isNotifierReady_; }
  bool isTodayExpanded() const { return isTodayExpanded_; }
  void setIsTodayExpanded(bool expanded) { isTodayExpanded_ = expanded; }
  bool isShowMoreActive() const { return isShowMoreActive_; }
  void setIsShowMoreActive(bool active);
  qint64 viewTypeToDisplay() const { return viewTypeToDisplay_; }
  void setViewTypeToDisplay(qint64 type);
  QWidget* containerView() const { return containerView_; }
  QWidget* superContainerView() const { return superContainerView_; }
  QWidget* preferenceView() const { return preferenceView_; }
  QWidget* statusbarTodayStandAloneView() const { return statusbarTodayStandAloneView_; }
  QWidget* statusbarTodayCompactView() const { return statusbarTodayCompactView_; }
  // Whether the loaded module built a Today view, compact or expanded, as
  // its view controller's nib gives them: most modules build none, and a
  // host of theirs would show "Show More" alone.
  bool offersTodayViews() const { return statusbarTodayStandAloneView_ || statusbarTodayCompactView_; }
  QWidget* shownView() const { return shownView_; }
  tv::Button* btnCompact() const { return btnCompact_; }
  tv::Button* btnExpanded() const { return btnExpanded_; }
  tv::Button* btnShowMore() const { return btnShowMore_; }
  double containerHeight() const { return containerHeight_; }

 signals:
  void modulesChanged(const QVariantMap& modules);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Follows the group centre's settings changes, once.
  void observeSettings();
  void buildPreferenceView(QWidget* root);
  void buildContentViews(QWidget* root);
  // The whole view takes `width`: the module's views are laid out for their
  // own width, and a wider view left their values short of its right edge.
  void fitWidth(double width);
  void placePreferenceButtons();
  void crossFade(QWidget* from, QWidget* to);

  VKMIconsForModules* iconsForModules_ = nullptr;
  VKMDisplaynameForModules* displaynameForModules_ = nullptr;
  VKMPreferencesForModules* preferencesForModules_ = nullptr;
  QVariantMap modules_;
  std::unique_ptr<VKMTimer> generalTimer_;
  bool isItMacbook_ = false;
  bool isItHasFans_ = false;
  QString moduleBundleIdentifier_;
  bool isNotifierReady_ = false;
  QList<QObject*> extraBundles_;
  QStringList refusals_;
  QList<QObject*> ownedModules_;
  QPointer<tv::Button> btnShowMore_;
  QPointer<QWidget> showMoreStrip_;
  QPointer<tv::View> superContainerView_;
  bool isTodayExpanded_ = false;
  bool isShowMoreActive_ = true;
  QPointer<QWidget> containerView_;
  QVBoxLayout* containerLayout_ = nullptr;
  QPointer<QWidget> statusbarTodayStandAloneView_;
  QPointer<QWidget> statusbarTodayCompactView_;
  QPointer<QWidget> shownView_;
  qint64 viewTypeToDisplay_ = 0;
  QPointer<tv::View> preferenceView_;
  QPointer<tv::Button> btnCompact_;
  QPointer<tv::Button> btnExpanded_;
  double containerHeight_ = 0;
  std::unique_ptr<tv::View> root_;
};
