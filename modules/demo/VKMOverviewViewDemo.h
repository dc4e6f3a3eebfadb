/*
 * An overview view that differs from its generic base only in updateView.
 */
#pragma once
#include "common/modules/VKMGenericOverviewView.h"

class VKMOverviewViewDemo : public VKMGenericOverviewView {
  Q_OBJECT
 public:
  explicit VKMOverviewViewDemo(QWidget* parent = nullptr) : VKMGenericOverviewView(parent) {}
  void updateView() override;
};
