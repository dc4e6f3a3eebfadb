/*
 * Asks for the shared model once per evaluation and hands the same pointer to both widgets; an
 * empty circle kind leaves the regular widget alone.
 */
#include "widgets/shared/VKM_Widget_Bundle.h"

#include "widgets/shared/VKM_Widget_Circle.h"
#include "widgets/shared/VKM_Widget_Regular.h"

std::vector<std::unique_ptr<tv::Widget>> VKM_Widget_Bundle::body() {
  std::vector<std::unique_ptr<tv::Widget>> widgets;
  YRCommonWidget* model = sharedModel_();
  widgets.push_back(std::make_unique<VKM_Widget_Regular>(kinds_, model, views_));
  if (!kinds_.circleKind.isEmpty()) widgets.push_back(std::make_unique<VKM_Widget_Circle>(kinds_, model, views_));
  return widgets;
}
