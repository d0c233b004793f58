// What a run reports and how it ends.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// The console streams of a run: summaries and the verbose echo go to out,
// the usage text and every problem to err.
struct Console {
  std::ostream& out;
  std::ostream& err;
};

// The status is -1 until the run has succeeded; a garbled line sets the
// garble flag but does not fail the run.
struct RunOutcome {
  int status = -1;
  bool garbled = false;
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

// 5000 ms after a failure or a skipped line, else 1000 ms.
unsigned closing_pause_ms(const RunOutcome& outcome);

// Flushes standard output, then standard error, pauses and returns the
// exit status.
int end_run(const RunOutcome& outcome, Console& console);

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

// "Skipped garble: LINE" with the line as it was read; sets the garble flag.
void report_garble(Console& console, RunOutcome& outcome,
                   std::string_view line);

}  // namespace frame
