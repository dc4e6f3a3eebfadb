/*
 * A settings pane that adds no controls or behaviour to its generic base.
 */
#pragma once
#include "common/modules/VKMGenericPreferencesModuleview.h"

class VKMPreferencesViewDemo : public VKMGenericPreferencesModuleview {
  Q_OBJECT
 public:
  explicit VKMPreferencesViewDemo(QWidget* parent = nullptr) : VKMGenericPreferencesModuleview(parent) {}
};
