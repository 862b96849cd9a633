#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

class ScreenWatcher;
class ViewerFeed;
class ViewerServer;

// `syw --view`: the running application on a local web page. The screen is drawn at scale 2
// whenever it changes, the page's hands and command lines run on the main queue through
// `Execute` (as typed commands do), and the log's lines are shown beside the screen as well as
// on standard error.
class BrowserViewer {
 public:
  // Runs one command line: whether it was done, with the message when it was not. `settle`:
  // the application settles before the answer (a typed command; a gesture's answer comes at
  // once).
  using Execute = std::function<bool(const std::string& line, bool settle, std::string& error)>;

  static constexpr double kScale = 2;

  explicit BrowserViewer(Execute execute);
  ~BrowserViewer();
  BrowserViewer(const BrowserViewer&) = delete;
  BrowserViewer& operator=(const BrowserViewer&) = delete;

  // Serves the page on 127.0.0.1:`port` (0: a free one), holding the port on [::1] too; call on
  // the main thread, before the application's launch (a port that cannot be had ends the program
  // before the launch touches anything). False, with the reason in `error`, when it cannot.
  bool start(int port, std::string& error);
  // Starts drawing the screen for the page, once the application has launched. Main thread.
  void watch();
  // The page's address with the run's secret, once started: whoever has it drives the
  // application, so it is printed for the person who started the program and nowhere else (and
  // printed anew when a page lost without a goodbye let the address go).
  std::string address() const;
  // The ssh command that forwards the page's port from another machine (ViewerServer::forward).
  std::string forward() const;
  // A line for the page's console (a command's answer, a message of the program).
  void say(const std::string& line);
  // The program ends: open pages say so, and nothing is served any more. Main thread.
  void stop();

 private:
  Execute execute_;
  std::shared_ptr<ViewerFeed> feed_;
  std::unique_ptr<ScreenWatcher> watcher_;
  std::unique_ptr<ViewerServer> server_;
};
