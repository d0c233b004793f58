// Runs Tolvane in this process and ends the process outright on entering
// its N-th call that changes a file or a folder, as End task or a crash
// ends a run there: on Windows by TerminateProcess, elsewhere by SIGKILL.
//
//   end_at_call N TOLVANE_PATH [ARGS...]
//   end_at_call count TOLVANE_PATH [ARGS...]
//
// TOLVANE_PATH is the invocation path that the run sees, so that it works
// in that tool folder. Where the run makes fewer calls, it ends as the run
// does, with status 0 or 1 and no closing pause; `count` lets the run end
// so and prints how many such calls it made, on a line of its own at the
// end of standard output.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "frame/os/seam.h"
#include "frame/run.h"
#include "generator/generator_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

namespace os = frame::os;

long calls_left = 0;  // negative: only counted
long calls_made = 0;

void count_call() {
  ++calls_made;
  if (--calls_left != 0) return;
  std::fflush(nullptr);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 1);
#else
  std::raise(SIGKILL);
#endif
}

const os::FileCalls kEnding = {
    [](os::HeldFile& file, const std::string& path) {
      count_call();
      return os::kSystemFileCalls.create(file, path);
    },
    [](os::HeldFile& file, const std::string& to, bool replace) {
      count_call();
      return os::kSystemFileCalls.rename_held(file, to, replace);
    },
    [](os::HeldFile& file) {
      count_call();
      return os::kSystemFileCalls.remove_held(file);
    },
    [](const std::string& source, const std::string& target) {
      count_call();
      return os::kSystemFileCalls.replace_file(source, target);
    },
    [](const std::string& source, const std::string& target) {
      count_call();
      return os::kSystemFileCalls.rename_exclusively(source, target);
    },
    [](const std::string& source, const std::string& target) {
      count_call();
      return os::kSystemFileCalls.link_file(source, target);
    },
    [](const std::string& path) {
      count_call();
      return os::kSystemFileCalls.remove_file(path);
    },
    [](std::FILE* file) {
      count_call();
      return os::kSystemFileCalls.sync_file(file);
    },
    [](const std::string& folder) {
      count_call();
      os::kSystemFileCalls.sync_folder(folder);
    },
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: end_at_call N TOLVANE_PATH [ARGS...]\n";
    return 2;
  }
  const bool counting = std::string(argv[1]) == "count";
  calls_left = counting ? -1 : std::strtol(argv[1], nullptr, 10);
  const std::vector<std::string> args(argv + 2, argv + argc);
  os::OverriddenFileCalls ending(kEnding);
  frame::Console console{std::cout, std::cerr};
  frame::Reporter reporter(console, args[0]);
  tolvane::run_generator(args, reporter);
  const frame::RunOutcome outcome = reporter.outcome();
  if (counting) std::cout << calls_made << "\n";
  std::cout.flush();
  std::cerr.flush();
  return outcome.status == 0 ? 0 : 1;
}
