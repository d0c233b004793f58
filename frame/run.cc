#include "run.h"

#include <iostream>

#include "frame/os/os.h"
#include "paths.h"

namespace frame {

namespace {

void report_file_problem(Console& console, std::string_view invocation,
                         std::string_view what, std::string_view path) {
  console.err << invocation << ": Can't " << what << ' ' << path << ".\n";
}

}  // namespace

unsigned closing_pause_ms(const RunOutcome& outcome) {
  return outcome.status == -1 || outcome.garbled || outcome.warned ? 5000
                                                                   : 1000;
}

int end_run(RunOutcome outcome, Console& console, std::string_view invocation) {
  // A failed run has said what failed already.
  if (outcome.status == 0 && !flush_standard_output(console, invocation))
    outcome.status = -1;
  console.out.flush();
  console.err.flush();
  os::sleep_ms(closing_pause_ms(outcome));
  return outcome.status;
}

bool flush_standard_output(Console& console, std::string_view invocation) {
  console.out.flush();
  if (console.out.good()) return true;
  report_write_failure(console, invocation, "standard output");
  return false;
}

// Says, for the whole run, which file it waits for when another program
// has it open.
class WaitReporter : public os::WaitListener {
 public:
  WaitReporter(Console& console, std::string_view invocation)
      : console_(console), invocation_(invocation) {
    os::listen_to_waits(this);
  }
  ~WaitReporter() { os::listen_to_waits(nullptr); }
  WaitReporter(const WaitReporter&) = delete;
  WaitReporter& operator=(const WaitReporter&) = delete;

  void waiting_for(const std::string& path) override {
    report_waiting_for_file(console_, invocation_, path);
  }

 private:
  Console& console_;
  std::string_view invocation_;
};

int main_of(int argc, char** argv, RunFunction run) {
  os::prepare_process();
  Console console{std::cout, std::cerr};
  os::show_utf8_on_console();
  const std::vector<std::string> args = os::program_arguments(argc, argv);
  const std::string_view invocation =
      args.empty() ? std::string_view() : std::string_view(args[0]);
  RunOutcome outcome;
  {
    WaitReporter reporter(console, invocation);
    outcome = run(args, console);
  }
  return end_run(outcome, console, invocation);
}

void print_usage(Console& console, std::string_view invocation,
                 std::string_view second_line) {
  console.err << "Usage: " << base_name(invocation) << " <file>\n"
              << second_line;
}

void report_open_failure(Console& console, std::string_view invocation,
                         std::string_view path) {
  report_file_problem(console, invocation, "open", path);
}

void report_read_failure(Console& console, std::string_view invocation,
                         std::string_view path) {
  report_file_problem(console, invocation, "read", path);
}

void report_write_failure(Console& console, std::string_view invocation,
                          std::string_view path) {
  report_file_problem(console, invocation, "write", path);
}

void report_waiting(Console& console, std::string_view invocation,
                    std::string_view folder) {
  console.err << invocation << ": Waiting for another run in " << folder
              << ".\n";
  console.err.flush();
}

void report_waiting_for_file(Console& console, std::string_view invocation,
                             std::string_view path) {
  console.err << invocation << ": Waiting for " << path
              << ", which another program has open.\n";
  console.err.flush();
}

void report(Console& console, std::string_view invocation, RunOutcome& outcome,
            const Problem& problem) {
  switch (problem.kind) {
    case Problem::Kind::kCannotWrite:
      report_write_failure(console, invocation, problem.path);
      break;
    case Problem::Kind::kCannotRemove:
      report_file_problem(console, invocation, "remove", problem.path);
      outcome.warned = true;
      break;
    case Problem::Kind::kCannotPutBack:
      console.err << invocation << ": Can't put back " << problem.path
                  << "; its earlier content is in " << problem.set_aside
                  << ".\n";
      outcome.warned = true;
      break;
    case Problem::Kind::kCannotSettle:
      console.err << invocation << ": Can't settle " << problem.path
                  << ", left by a run that ended: run again as its owner, "
                     "or remove it.\n";
      outcome.warned = true;
      break;
    case Problem::Kind::kCannotLock:
      report_file_problem(console, invocation, "lock", problem.path);
      break;
    case Problem::Kind::kInUse:
      console.err << invocation << ": " << problem.path
                  << " is in use by another program.\n";
      break;
  }
}

void report(Console& console, std::string_view invocation, RunOutcome& outcome,
            const Problems& problems) {
  for (const Problem& problem : problems)
    report(console, invocation, outcome, problem);
}

void report_garble(Console& console, RunOutcome& outcome,
                   std::string_view line) {
  console.err << "Skipped garble: " << line << '\n';
  outcome.garbled = true;
}

}  // namespace frame
