#include "bookshelf/YQDiscoverScanViewController.h"

YQDiscoverScanViewController::YQDiscoverScanViewController() { setTitle("二维码/条码"); }
