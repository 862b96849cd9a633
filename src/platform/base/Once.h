#pragma once

#include <mutex>

namespace platform {

// Once-only initialisation, safe when several threads race to it (the single instances use
// function-local statics, which give the same guarantee).
using OnceFlag = std::once_flag;

template <class Function>
void once(OnceFlag& flag, Function&& function) {
  std::call_once(flag, std::forward<Function>(function));
}

}  // namespace platform
