/*
 * Hands out one shared instance, created on the first call and never deleted.
 */
#include "common/modules/VKMVersionChecker.h"

VKMVersionChecker* VKMVersionChecker::sharedObject() {
  static VKMVersionChecker* shared = new VKMVersionChecker;
  return shared;
}
