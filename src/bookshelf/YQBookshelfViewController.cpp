#include "bookshelf/YQBookshelfViewController.h"

YQBookshelfViewController::YQBookshelfViewController() { setTitle("书架"); }
