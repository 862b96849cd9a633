#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class AppDelegate;

// Runs the application headless for the `syw` program: launches it, lets it settle, prints
// what is on screen, and in the interactive mode follows one command a line:
//   tap TEXT [X Y] · type TEXT · return · swipe DIRECTION · back · alert ACTION · wait SECONDS
//   · open-url URL · dump · microphone [WAV] · press WHAT · drag WHAT DX DY · delete-row TEXT
//   · pick FILE · clear · date YYYY-MM-DD · camera FILE [back|front] · camera none
//   · photos FOLDER · screenshot FILE.png · help
class YQAppLauncher {
 public:
  YQAppLauncher();
  ~YQAppLauncher();

  // Launches and becomes active.
  void launch();
  // Runs due jobs and waits for network answers until nothing is left to do; once a stop is
  // asked, ends with the turn of jobs under way.
  void settle();
  bool openURL(const std::string& url);
  std::string dump();
  // One command; false with a message in `error` when it cannot be done. `settleAfter`: the
  // application settles after it (what the command started has arrived); without, the answer
  // comes as soon as the command is done (a browser's touches and keys).
  bool execute(const std::string& line, std::string& error, bool settleAfter = true);
  // Reads commands until the input ends or a stop is asked, printing the screen after each.
  // The main queue runs in real time between commands (timers, retries, answers).
  void interact(std::istream& in, std::ostream& out);
  // Runs the main queue in real time, with no commands from standard input, until a stop is
  // asked (the browser viewer brings its commands through the queue).
  void serve();
  // Told, on the main queue, of each command interact() ran and the screen it left (the dump).
  using StepObserver = std::function<void(const std::string& command, const std::string& dump)>;
  void setStepObserver(StepObserver observer) { stepObserver_ = std::move(observer); }
  // Ends interact() after the command under way. Safe from any thread.
  void requestStop();
  // The orderly end of the program (a stop from then on): the application terminates, what is
  // queued runs once, and every capture session stops.
  void terminate();

  // Every command of the interactive mode, as `help` and `syw --help` list them.
  static std::vector<std::string> commandUsages();

  const std::shared_ptr<AppDelegate>& delegate() const { return delegate_; }

 private:
  std::shared_ptr<AppDelegate> delegate_;
  StepObserver stepObserver_;
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
};
