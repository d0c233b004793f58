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

// One run of a program, from its arguments (the invocation path first) to
// its outcome, without the closing pause.
using RunFunction = RunOutcome (*)(const std::vector<std::string>& args,
                                   Console& console);

// The whole of a program's main. Readies the process: standard streams
// that were closed when it started are opened on the null device, so that
// no file the run opens can take their place, and an interruption (a
// signal on POSIX; Ctrl-C, Ctrl-Break or a closed console on Windows)
// first removes the run's temporaries, then ends the process as it would
// have ended it. Then shows UTF-8 text on a Windows console, takes the
// command line as UTF-8, runs `run` on std::cout and std::cerr, and ends
// the run: returns the exit status for main to return.
int main_of(int argc, char** argv, RunFunction run);

// 5000 ms after a failure, a skipped line or another problem reported,
// else 1000 ms.
unsigned closing_pause_ms(const RunOutcome& outcome);

// Flushes standard output, then standard error, pauses and returns the
// exit status. Standard output is an output like any other: when what the
// run wrote there could not all be written, that is reported, and the
// run fails.
int end_run(RunOutcome outcome, Console& console, std::string_view invocation);

// Flushes standard output; false, reported, when what the run wrote
// there could not all be written.
bool flush_standard_output(Console& console, std::string_view invocation);

// "Usage: NAME <file>" with the program's base name, then `second_line`.
void print_usage(Console& console, std::string_view invocation,
                 std::string_view second_line);

// "INVOCATION: Can't open PATH."
void report_open_failure(Console& console, std::string_view invocation,
                         std::string_view path);

// "INVOCATION: Can't read PATH." for a read error after a good open.
void report_read_failure(Console& console, std::string_view invocation,
                         std::string_view path);

// "INVOCATION: Can't write PATH." for a failed write, close or replacement.
void report_write_failure(Console& console, std::string_view invocation,
                          std::string_view path);

// "INVOCATION: Waiting for another run in FOLDER." while another run
// holds the folder's lock.
void report_waiting(Console& console, std::string_view invocation,
                    std::string_view folder);

// "INVOCATION: Waiting for PATH, which another program has open." while
// the run waits for another program to let go of a file.
void report_waiting_for_file(Console& console, std::string_view invocation,
                             std::string_view path);

// Says `problem` on the console:
//   kCannotWrite   "INVOCATION: Can't write PATH."
//   kCannotRemove  "INVOCATION: Can't remove PATH."
//   kCannotPutBack "INVOCATION: Can't put back PATH; its earlier content
//                  is in SET_ASIDE."
//   kCannotSettle  "INVOCATION: Can't settle PATH, left by a run that
//                  ended: run again as its owner, or remove it."
//   kCannotLock    "INVOCATION: Can't lock FOLDER."
//   kInUse         "INVOCATION: PATH is in use by another program.", after
//                  the failure that it explains
// A file not removed or not put back does not fail the run by itself, but
// gives it the long pause.
void report(Console& console, std::string_view invocation, RunOutcome& outcome,
            const Problem& problem);
void report(Console& console, std::string_view invocation, RunOutcome& outcome,
            const Problems& problems);

// "Skipped garble: LINE" with the line as it was read; sets the garble flag.
void report_garble(Console& console, RunOutcome& outcome,
                   std::string_view line);

}  // namespace frame
