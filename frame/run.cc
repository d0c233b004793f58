/*
 * Carries a program from main to its exit status and words every problem that it reports.
 * main_of() readies the process, builds the Reporter and calls the run function, which records
 * success in the reporter's outcome; end_run() then flushes, pauses and returns the status. The
 * outcome is the state they share: say() only raises its flags, and closing_pause_ms() reads them
 * with the status to choose the pause.
 */
#include "run.h"

#include <iostream>
#include <utility>

#include "frame/os/os.h"
#include "paths.h"

namespace frame {

// The name is taken from the member, not from the parameter, which has been moved from by then.
// This relies on invocation_ being declared before name_, which is a view.
Reporter::Reporter(Console& console, std::string invocation)
    : console_(console),
      invocation_(std::move(invocation)),
      name_(base_name(invocation_)) {}

// Leaves the status alone: whether a problem fails the run is for the caller to decide.
void Reporter::say(const Problem& problem) {
  std::ostream& err = console_.err;
  using Kind = Problem::Kind;
  const auto cannot = [&](const char* what) {
    err << invocation_ << ": Can't " << what << ' ' << problem.path << ".\n";
  };
  switch (problem.kind) {
    case Kind::kCannotOpen:
      cannot("open");
      break;
    case Kind::kCannotRead:
      cannot("read");
      break;
    case Kind::kCannotWrite:
      cannot("write");
      break;
    case Kind::kCannotRemove:
      cannot("remove");
      outcome_.warned = true;
      break;
    case Kind::kCannotPutBack:
      err << invocation_ << ": Can't put back " << problem.path
          << "; its earlier content is in " << problem.set_aside << ".\n";
      outcome_.warned = true;
      break;
    case Kind::kCannotSettle:
      err << invocation_ << ": Can't settle " << problem.path
          << ", left by a run that ended: run again as its owner, or remove "
             "it.\n";
      outcome_.warned = true;
      break;
    case Kind::kCannotLock:
      cannot("lock");
      break;
    case Kind::kInUse:
      err << invocation_ << ": " << problem.path
          << " is in use by another program.\n";
      break;
    case Kind::kWaitingForRun:
      err << invocation_ << ": Waiting for another run in " << problem.path
          << ".\n";
      // The run is about to block, so the message must not stay in a buffer meanwhile.
      err.flush();
      break;
    case Kind::kWaitingForFile:
      err << invocation_ << ": Waiting for " << problem.path
          << ", which another program has open.\n";
      err.flush();
      break;
    case Kind::kGarble:
      // Here path holds the skipped line itself; if that still has its line end, an empty line
      // follows the message.
      err << "Skipped garble: " << problem.path << '\n';
      outcome_.garbled = true;
      break;
    case Kind::kUsage:
      // Here path holds the second line of the usage text and must bring its own line end.
      err << "Usage: " << name_ << " <file>\n" << problem.path;
      break;
    case Kind::kStandardOutput:
      err << invocation_ << ": Can't write standard output.\n";
      break;
  }
}

void Reporter::say(const Problems& problems) {
  for (const Problem& problem : problems) say(problem);
}

bool Reporter::flush_standard_output() {
  // A stream keeps its error state, so good() also tells of a write that failed long before this
  // flush.
  console_.out.flush();
  if (console_.out.good()) return true;
  say({Problem::Kind::kStandardOutput, ""});
  return false;
}

void Reporter::flush() {
  console_.out.flush();
  console_.err.flush();
}

unsigned closing_pause_ms(const RunOutcome& outcome) {
  return outcome.status == -1 || outcome.garbled || outcome.warned ? 5000
                                                                   : 1000;
}

int end_run(Reporter& reporter) {
  // A reference, so that a status changed to -1 below also lengthens the pause and is what is
  // returned.
  RunOutcome& outcome = reporter.outcome();
  // A failed run has said what failed already.
  if (outcome.status == 0 && !reporter.flush_standard_output())
    outcome.status = -1;
  // Comes before the pause, so that the messages can be read during it.
  reporter.flush();
  os::sleep_ms(closing_pause_ms(outcome));
  return outcome.status;
}

namespace {

// Tells the reporter, for the whole run, which file the run waits for
// when another program has it open: the system layer's one way up.
class FileWaits : public os::WaitListener {
 public:
  explicit FileWaits(Reporter& reporter) : reporter_(reporter) {
    // The system layer is given a bare pointer, so this object must stay where it is until its
    // destructor takes the pointer back. A copy would take it back too early, hence none can be
    // made.
    os::listen_to_waits(this);
  }
  ~FileWaits() { os::listen_to_waits(nullptr); }
  FileWaits(const FileWaits&) = delete;
  FileWaits& operator=(const FileWaits&) = delete;

  void waiting_for(const std::string& path) override {
    reporter_.say({Problem::Kind::kWaitingForFile, path});
  }

 private:
  Reporter& reporter_;
};

}  // namespace

int main_of(int argc, char** argv, RunFunction run) {
  os::prepare_process();
  Console console{std::cout, std::cerr};
  os::show_utf8_on_console();
  const std::vector<std::string> args = os::program_arguments(argc, argv);
  // The argument list may be empty; messages then begin with an empty invocation.
  Reporter reporter(console, args.empty() ? std::string() : args[0]);
  {
    // The inner block ends the listening before end_run(), while the reporter still exists.
    FileWaits waits(reporter);
    // The status starts at -1, so a run that returns without setting it counts as failed.
    run(args, reporter);
  }
  return end_run(reporter);
}

}  // namespace frame
