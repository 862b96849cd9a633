#include "community/YQDiscoverViewController.h"

YQDiscoverViewController::YQDiscoverViewController() { setTitle("发现"); }
