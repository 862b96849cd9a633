/*
 * Turns the command line into a filled ServiceOptions, or into a text to print and a code. parse()
 * sets the default folders first, then walks the arguments once from left to right and stops at
 * the first bad one. Small lookup functions map an option's name to a pointer to the member it
 * sets, so that options of one form share a branch and its range check. Nothing is opened or
 * created here.
 */
#include "server/ServiceOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace sywservice {

namespace fs = std::filesystem;

// Printed for --help and after each error message. An option added to parse() or to the lookups
// below has to be described here by hand.
std::string ServiceOptions::usage() {
  return "usage: syw-service [--data DIR] [--host ADDRESS] [--port N] [--port-file FILE]\n"
         "                   [--resources DIR] [--reset] [--patch NAME]\n"
         "                   [--storage-part-delay SECONDS] [--publish-answer-delay SECONDS]\n"
         "                   [--credentials-answer-delay SECONDS]\n"
         "                   [--publish-answer-once STATUS]\n"
         "                   [--publish-answer-once-after-storing STATUS]\n"
         "                   [--publish-answer-lost-once] [--publish-held-once SECONDS]\n"
         "                   [--publish-closed-once] [--cover-answer-empty-once]\n"
         "                   [--completion-answer-cut-once] [--answer-lost-once KIND]\n"
         "The local sample service of syw: sign-in, children, course map, contents, books,\n"
         "community, with sample data, kept in SQLite under its data folder.\n"
         "  --data DIR        its state (default: $XDG_DATA_HOME/syw/service or\n"
         "                    ~/.local/share/syw/service); a fresh folder gets the sample data\n"
         "  --host ADDRESS    the address to listen on (default 127.0.0.1, loopback only)\n"
         "  --port N          the port (default 0: the port this data folder's service used\n"
         "                    last, or any free port when that one is taken or there is none)\n"
         "  --port-file FILE  write the port chosen into FILE once listening\n"
         "  --resources DIR   the folder holding config.json and sample/ (default: the\n"
         "                    checkout's resources/, or $SYW_RESOURCES)\n"
         "  --reset           throw the service's state in the data folder away and load the\n"
         "                    sample data again\n"
         "  --patch NAME      answer the application's patch-update query with the sample\n"
         "                    script sample/patches/NAME.js, signed with the sample test key\n"
         "  --storage-part-delay SECONDS\n"
         "                    each part of a multipart upload takes that long before it is\n"
         "                    stored (e.g. 2), so that syw can be stopped in the middle\n"
         "  --publish-answer-delay SECONDS\n"
         "                    a published record is stored at once and its answer held that\n"
         "                    long (e.g. 25), so that syw can sign out while it is on its way\n"
         "  --credentials-answer-delay SECONDS\n"
         "                    the storage credentials' answer is held that long (e.g. 10), so\n"
         "                    that syw can be stopped before a record's upload begins\n"
         "Faults of one call, the first of its kind while this service runs:\n"
         "  --publish-answer-once STATUS\n"
         "                    the first publish call is answered with STATUS (100 to 9999; a\n"
         "                    four-digit status is one a client cannot read) and stores nothing\n"
         "  --publish-answer-once-after-storing STATUS\n"
         "                    the first publish call stores its record, then is answered with\n"
         "                    STATUS\n"
         "  --publish-answer-lost-once\n"
         "                    the first publish call stores its record, then its answer is cut\n"
         "                    mid-body (the connection closes)\n"
         "  --publish-held-once SECONDS\n"
         "                    the first publish call is held that long before it is handled\n"
         "                    (e.g. 100: on its way, longer than the client waits), then stored\n"
         "  --publish-closed-once\n"
         "                    the first publish call stores its record, then its connection\n"
         "                    closes before the status line\n"
         "  --cover-answer-empty-once\n"
         "                    the first video cover upload is stored, then answered with an\n"
         "                    empty \"cover\"\n"
         "  --completion-answer-cut-once\n"
         "                    the first completion of a multipart upload completes the object,\n"
         "                    then its answer is cut mid-body\n"
         "  --answer-lost-once KIND\n"
         "                    the first call that adds a KIND (comment or child) stores it, then\n"
         "                    its answer is cut mid-body; the option may be given for each kind\n"
         "Point syw at it with a configuration override: SYW_CONFIG=FILE holding\n"
         "  {\"service\": {\"production\": URL, \"test\": URL}}\n"
         "SMS codes are printed on this console instead of being texted, and so is each\n"
         "stored part of an upload (its upload id and part number).\n";
}

namespace {
// The options that slow one step of the service down, by name.
double ServiceOptions::*delayNamed(const std::string& argument) {
  // Pairs an option's name with the member that takes its seconds. A further delay needs only a
  // row in the table, as parse() reads and checks them all alike.
  struct Delay {
    const char* name;
    double ServiceOptions::*seconds;
  };
  static const Delay delays[] = {
      {"--storage-part-delay", &ServiceOptions::storagePartDelay},
      {"--publish-answer-delay", &ServiceOptions::publishAnswerDelay},
      {"--credentials-answer-delay", &ServiceOptions::credentialsAnswerDelay},
      {"--publish-held-once", &ServiceOptions::publishHeldOnce},
  };
  for (const auto& delay : delays) {
    if (argument == delay.name) return delay.seconds;
  }
  // Null tells parse() that this is no delay option, and it goes on to the next test.
  return nullptr;
}

// The options that answer the first call of a kind with a status, by name.
std::optional<int> ServiceOptions::*statusNamed(const std::string& argument) {
  // These members are optionals, so "no status asked for" stays distinct from any number.
  if (argument == "--publish-answer-once") return &ServiceOptions::publishAnswerOnce;
  if (argument == "--publish-answer-once-after-storing") {
    return &ServiceOptions::publishAnswerOnceAfterStoring;
  }
  return nullptr;
}

// The options without a value, by name.
bool ServiceOptions::*switchNamed(const std::string& argument) {
  // A name listed here never consumes the argument after it.
  if (argument == "--reset") return &ServiceOptions::reset;
  if (argument == "--publish-answer-lost-once") return &ServiceOptions::publishAnswerLostOnce;
  if (argument == "--publish-closed-once") return &ServiceOptions::publishClosedOnce;
  if (argument == "--cover-answer-empty-once") return &ServiceOptions::coverAnswerEmptyOnce;
  if (argument == "--completion-answer-cut-once") return &ServiceOptions::completionAnswerCutOnce;
  return nullptr;
}
}  // namespace

fs::path ServiceOptions::defaultDataDir() {
  // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/srv/data the result is
  // /srv/data/syw/service, and HOME is not looked at.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    return fs::path(data) / "syw" / "service";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "syw" / "service";
  }
  // With neither variable the folder depends on where the service is started, so a start from
  // another directory finds different data.
  return fs::current_path() / "syw-service-data";
}

fs::path ServiceOptions::defaultResourcesDir() {
  // Overrides the built-in folder, unless it is empty. The --resources option in turn overrides
  // both.
  if (const char* env = std::getenv("SYW_RESOURCES"); env && *env) return env;
  return SYW_SERVICE_RESOURCES;
}

// The list must not contain the program's name, since element 0 is already read as an option. The
// last value of the result is 0 for success and help, 2 for a bad command line.
ServiceOptions::Parsed ServiceOptions::parse(const std::vector<std::string>& arguments) {
  ServiceOptions options;
  // Defaults go in before the loop so that options can overwrite them. When a single-valued option
  // is repeated, the last one wins.
  options.dataDir = defaultDataDir();
  options.resourcesDir = defaultResourcesDir();
  auto fail = [](const std::string& message) {
    return Parsed{std::nullopt, message + "\n" + usage(), 2};
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Whatever follows counts as the value, even if it looks like an option: "--data --reset"
    // names a folder "--reset" and resets nothing.
    const bool hasValue = i + 1 < arguments.size();
    // Ends the parse at once, so later arguments go unchecked. A bad argument before it is still
    // reported as an error.
    if (argument == "--help" || argument == "-h") return Parsed{std::nullopt, usage(), 0};
    // Tested before hasValue, because a switch may be the last argument.
    if (auto on = switchNamed(argument)) {
      options.*on = true;
    } else if (!hasValue) {
      // Reached by a last argument that is no switch. The name has not been looked up yet, so its
      // leading dashes alone choose the wording.
      return fail("syw-service: " + argument +
                  (argument.starts_with("--") ? " needs a value" : " is not an option"));
    } else if (argument == "--data") {
      // The increment consumes the value, and the loop's own increment then moves to the next
      // option. The other branches with a value do the same.
      options.dataDir = arguments[++i];
    } else if (argument == "--host") {
      options.host = arguments[++i];
    } else if (argument == "--resources") {
      options.resourcesDir = arguments[++i];
    } else if (argument == "--patch") {
      options.patch = arguments[++i];
    } else if (auto delay = delayNamed(argument)) {
      const std::string& text = arguments[++i];
      double seconds = -1;
      // from_chars ignores the locale and accepts neither leading spaces nor a plus sign, so "2.5"
      // is read the same everywhere and "+2" is refused.
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
      // The end check refuses leftovers such as the "s" in "2s". from_chars also reads "nan",
      // which would pass both range comparisons, so isfinite has to catch it.
      if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
          seconds < 0 || seconds > 3600) {
        return fail("syw-service: " + argument + " takes seconds from 0 to 3600");
      }
      options.*delay = seconds;
    } else if (auto status = statusNamed(argument)) {
      const std::string& text = arguments[++i];
      int number = -1;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // A number too large for int sets the error instead of wrapping. "99" and "404x" are refused
      // too, the first by range and the second by its leftover letter.
      if (error != std::errc() || end != text.data() + text.size() || number < 100 ||
          number > 9999) {
        return fail("syw-service: " + argument + " takes a status from 100 to 9999");
      }
      options.*status = number;
    } else if (argument == "--answer-lost-once") {
      const std::string& kind = arguments[++i];
      // The table of creating calls decides which kinds are accepted. The message below names them
      // in plain text and must be kept in step with it.
      const bool known = std::any_of(std::begin(kCreatingCalls), std::end(kCreatingCalls),
                                     [&](const CreatingCall& call) { return kind == call.kind; });
      if (!known) return fail("syw-service: --answer-lost-once takes comment or child");
      // Adds to what is there instead of replacing it, so giving the option once for comment and
      // once for child keeps both.
      options.answerLostOnce.insert(kind);
    } else if (argument == "--port-file") {
      // Only remembered here: the port is not known until the service listens.
      options.portFile = fs::path(arguments[++i]);
    } else if (argument == "--port") {
      const std::string& text = arguments[++i];
      int port = -1;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
      // 0 is accepted and leaves the choice of port to the service. "-1" and "65536" are refused.
      if (error != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) {
        return fail("syw-service: --port takes a number from 0 to 65535");
      }
      options.port = port;
    } else {
      // Reached by an unknown name that has another argument after it; one at the very end was
      // answered above.
      return fail("syw-service: " + argument + " is not an option");
    }
  }
  // Values were checked one by one, not against each other. Folders, the host and the patch name
  // are passed on as given, so a wrong one shows only when it is used.
  return Parsed{options, "", 0};
}

}  // namespace sywservice
