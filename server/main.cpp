// syw-service: the local sample service of syw (see --help).
#include <pthread.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "server/SampleService.h"

int main(int argc, char** argv) {
  using sywservice::ServiceOptions;
  auto parsed = ServiceOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
  // No options means there is only a message to print: with exit code 0 it goes to standard
  // output, otherwise to the error stream.
  if (!parsed.options) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message;
    return parsed.exitCode;
  }

  // The serving threads leave the stop signals to this one.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // Must come before the service is built, because new threads inherit the mask of the thread that
  // creates them. sigwait below also needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    sywservice::SampleService service(*parsed.options);
    service.start();
    std::cout << "syw-service: listening on " << service.baseURL() << " (data in "
              << parsed.options->dataDir.string() << ")" << std::endl;
    int signal = 0;
    // The main thread sleeps here until one of the three signals arrives.
    sigwait(&stopSignals, &signal);
    service.stop();
  } catch (const std::exception& error) {
    std::cerr << "syw-service: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
