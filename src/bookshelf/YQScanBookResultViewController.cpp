#include "bookshelf/YQScanBookResultViewController.h"

YQScanBookResultViewController::YQScanBookResultViewController() { setTitle("扫描结果"); }
