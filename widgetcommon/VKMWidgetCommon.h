#pragma once
// Turns every widget-reload request of the process (the in-process
// notification YRWIDGETCENTERTORELOAD, whose object is a widget kind or
// nothing) into a timeline reload of the widget centre, on the main queue.
#include "platform/core/NotificationCenter.h"

#include <QObject>

class VKMWidgetCommon : public QObject {
  Q_OBJECT
 public:
  VKMWidgetCommon();  // init: observes the requests for its whole life
  static VKMWidgetCommon* shared();

  // Schedules the reload on the main queue and returns at once. A non-empty
  // string reloads that kind; anything else reloads every widget.
  void needReloadWidgetWithNotification(const tv::Notification& notification);
};
