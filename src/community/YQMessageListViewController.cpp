#include "community/YQMessageListViewController.h"

YQMessageListViewController::YQMessageListViewController() { setTitle("消息"); }
