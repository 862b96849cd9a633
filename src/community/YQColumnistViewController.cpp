#include "community/YQColumnistViewController.h"

YQColumnistViewController::YQColumnistViewController() { setTitle("专栏"); }
