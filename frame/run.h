// What a run reports and how it ends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "problem.h"

namespace frame {

// The console streams of a run: summaries and the verbose echo go to out,
// the usage text and every problem to err.
struct Console {
  std::ostream& out;
  std::ostream& err;
};

// The status is -1 until the run has succeeded; a garbled line sets the
// garble flag but does not fail the run, and neither does a problem that
// a run reports and gets past, such as a file that it could not remove.
struct RunOutcome {
  int status = -1;
  bool garbled = false;
  bool warned = false;
};

// Says every message of a run on the console, and keeps the run's
// outcome. main_of() makes one for the run, from the console and the
// invocation path, the program's own path as the command line gives it,
// which every message but the usage and the garble names first.
class Reporter {
 public:
  Reporter(Console& console, std::string invocation);
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Says `problem` on standard error:
  //   kCannotOpen     "INVOCATION: Can't open PATH."
  //   kCannotRead     "INVOCATION: Can't read PATH."
  //   kCannotWrite    "INVOCATION: Can't write PATH."
  //   kCannotRemove   "INVOCATION: Can't remove PATH."
  //   kCannotPutBack  "INVOCATION: Can't put back PATH; its earlier content
  //                   is in SET_ASIDE."
  //   kCannotSettle   "INVOCATION: Can't settle PATH, left by a run that
  //                   ended: run again as its owner, or remove it."
  //   kCannotLock     "INVOCATION: Can't lock FOLDER."
  //   kInUse          "INVOCATION: PATH is in use by another program.",
  //                   after the failure that it explains
  //   kWaitingForRun  "INVOCATION: Waiting for another run in FOLDER.",
  //                   at once
  //   kWaitingForFile "INVOCATION: Waiting for PATH, which another program
  //                   has open.", at once
  //   kGarble         "Skipped garble: LINE" with the line as it was read;
  //                   sets the garble flag
  //   kUsage          "Usage: NAME <file>" with the program's base name,
  //                   then the second line as given
  //   kStandardOutput "INVOCATION: Can't write standard output."
  // A file not removed or not put back, or a set that cannot be settled,
  // does not fail the run by itself, but gives it the long pause.
  void say(const Problem& problem);
  void say(const Problems& problems);

  // Flushes standard output; false, said, when what the run wrote there
  // could not all be written.
  bool flush_standard_output();

  // Flushes standard output, then standard error.
  void flush();

  // Standard output, for the summary and the verbose echo.
  std::ostream& out() { return console_.out; }
  const std::string& invocation() const { return invocation_; }
  RunOutcome& outcome() { return outcome_; }

 private:
  Console& console_;
  std::string invocation_;
  std::string_view name_;  // the program's base name, for the usage
  RunOutcome outcome_;
};

// One run of a program, from its arguments (the invocation path first) to
// its outcome in the reporter, without the closing pause.
using RunFunction = void (*)(const std::vector<std::string>& args,
                             Reporter& reporter);

// The whole of a program's main. Readies the process: standard streams
// that were closed when it started are opened on the null device, so that
// no file the run opens can take their place, and an interruption (a
// signal on POSIX; Ctrl-C, Ctrl-Break or a closed console on Windows)
// first removes the run's temporaries, then ends the process as it would
// have ended it. Then shows UTF-8 text on a Windows console, takes the
// command line as UTF-8, runs `run` on std::cout and std::cerr with a
// reporter that also says every wait for a file that another program has
// open, and ends the run: returns the exit status for main to return.
int main_of(int argc, char** argv, RunFunction run);

// 5000 ms after a failure, a skipped line or another problem said, else
// 1000 ms.
unsigned closing_pause_ms(const RunOutcome& outcome);

// Flushes standard output, then standard error, pauses and returns the
// exit status. Standard output is an output like any other: when what the
// run wrote there could not all be written, that is said, and the run
// fails.
int end_run(Reporter& reporter);

}  // namespace frame
