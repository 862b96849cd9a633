#include "account/YQLogin_RegisterViewController.h"

YQLogin_RegisterViewController::YQLogin_RegisterViewController() { setTitle("登录"); }
