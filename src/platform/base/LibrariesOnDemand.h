#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Shared libraries loaded when one of their functions is first called, not when the program
// starts: a library with what it pulls in can cost more start-up time than the program's own
// work, and many runs never call it. The program calls the library's functions as usual; each
// one it uses is defined by SYW_FORWARDED_FUNCTION (below), which passes the call on to the
// library's own function, looked up on its first call. Compile against the library's headers
// without linking it.
//
// A library that cannot be loaded (or lacks a function) fails the calls that need it, each with
// the failure value its row names, and is logged once: the program goes on without that work
// (a picture not drawn, a movie not read) rather than ending.
class LibrariesOnDemand {
 public:
  // `what` names the libraries in messages; `files` are their file names with the major
  // version (as the program was built against), searched in this order for a function.
  LibrariesOnDemand(std::string what, std::vector<std::string> files);
  LibrariesOnDemand(const LibrariesOnDemand&) = delete;
  LibrariesOnDemand& operator=(const LibrariesOnDemand&) = delete;

  // The function of that name; loads the libraries on first use. Nothing when they cannot be
  // loaded or none has the function.
  void* function(const char* name);

 private:
  void logFailure(const std::string& failure, const char* reason) const;

  std::string what_;
  std::vector<std::string> files_;
  std::once_flag once_;
  std::vector<void*> handles_;
  bool loaded_ = false;
};

}  // namespace platform

// Defines the C function `name` (declared by the library's header, so the compiler checks the
// row against it) as a call of the library's own function, looked up in `libraries` (an
// expression giving a LibrariesOnDemand&) on the first call. The last argument is the value the
// call answers when the library's function cannot be had (the library's own form of a failure:
// a null pointer, a negative error code, an error status); none for a function without a
// result.
#define SYW_FORWARDED_FUNCTION(libraries, result, name, parameters, arguments, ...) \
  extern "C" result name parameters {                                               \
    static const auto sywForwardedTo =                                              \
        reinterpret_cast<decltype(&name)>((libraries).function(#name));             \
    if (!sywForwardedTo) return __VA_ARGS__;                                        \
    return sywForwardedTo arguments;                                                \
  }
