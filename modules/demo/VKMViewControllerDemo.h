/*
 * Declares a view controller whose counters, thread flag and label are also Qt properties, so they
 * can be read by name through the meta-object.
 */
#pragma once
#include "common/modules/VKMGenericViewController.h"

#include <QString>
#include <atomic>

// The demo's view controller: reads one setting, redraws every wired view.
class VKMViewControllerDemo : public VKMGenericViewController {
  Q_OBJECT
  Q_PROPERTY(int viewUpdates READ viewUpdates)
  Q_PROPERTY(bool viewsOnMainThread READ viewsOnMainThread)
  Q_PROPERTY(int preferencesLoads READ preferencesLoads)
  Q_PROPERTY(QString label READ label)
 public:
  VKMViewControllerDemo() = default;

  void registerNotification() override;
  void loadPreferences() override;
  void updateViews() override;

  int viewUpdates() const { return viewUpdates_; }
  bool viewsOnMainThread() const { return viewsOnMainThread_; }
  int preferencesLoads() const { return preferencesLoads_; }
  QString label() const { return label_; }

 private:
  // Atomic, like the flag below, because updateViews allows for being called off the main thread.
  std::atomic<int> viewUpdates_{0};
  std::atomic<bool> viewsOnMainThread_{true};
  int preferencesLoads_ = 0;
  QString label_;
};
