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
  return outcome.status == -1 || outcome.garbled ? 5000 : 1000;
}

int end_run(const RunOutcome& outcome, Console& console) {
  console.out.flush();
  console.err.flush();
  os::sleep_ms(closing_pause_ms(outcome));
  return outcome.status;
}

int main_of(int argc, char** argv, RunFunction run) {
  os::prepare_process();
  Console console{std::cout, std::cerr};
  os::show_utf8_on_console();
  const std::vector<std::string> args = os::program_arguments(argc, argv);
  return end_run(run(args, console), console);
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

void report_garble(Console& console, RunOutcome& outcome,
                   std::string_view line) {
  console.err << "Skipped garble: " << line << '\n';
  outcome.garbled = true;
}

}  // namespace frame
