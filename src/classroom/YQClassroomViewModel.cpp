/*
 * Builds the single shared instance on the first call and returns it afterwards.
 */
#include "classroom/YQClassroomViewModel.h"

YQClassroomViewModel& YQClassroomViewModel::sharedViewModel() {
  static YQClassroomViewModel shared;
  return shared;
}
