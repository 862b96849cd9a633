#pragma once

#include <iosfwd>
#include <memory>
#include <string>

class AppDelegate;

// Runs the application headless for the `syw` program: launches it, lets it settle, prints
// what is on screen, and in the interactive mode follows one command a line:
//   tap TEXT [X Y] · type TEXT · return · swipe DIRECTION · back · alert ACTION · wait SECONDS
//   · open-url URL · dump
class YQAppLauncher {
 public:
  YQAppLauncher();
  ~YQAppLauncher();

  // Launches and becomes active.
  void launch();
  // Runs due jobs and waits for network answers until nothing is left to do.
  void settle();
  bool openURL(const std::string& url);
  std::string dump();
  // One command; false with a message in `error` when it cannot be done.
  bool execute(const std::string& line, std::string& error);
  // Reads commands until the input ends, printing the screen after each.
  void interact(std::istream& in, std::ostream& out);

  const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }

 private:
  std::shared_ptr<AppDelegate> delegate_;
};
