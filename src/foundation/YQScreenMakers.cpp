#include "foundation/YQScreenMakers.h"

YQScreenMakers::WebPage& YQScreenMakers::webPage() {
  static WebPage maker;
  return maker;
}
