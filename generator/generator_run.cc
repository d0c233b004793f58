#include "generator_run.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "command_line.h"
#include "definition_reader.h"
#include "folder_lock.h"
#include "input_file.h"
#include "key_maps.h"
#include "line_reader.h"
#include "output_file.h"
#include "paths.h"
#include "quickchat_script.h"

namespace tolvane {

namespace {

const std::string kScriptName = frame::compose_path("scripts", "quickchat.cs");
constexpr std::string_view kHeaderName = "Tolvane.cs";
constexpr std::string_view kHelpPage = "Tolvane.html";

class GeneratorRun {
 public:
  GeneratorRun(std::string_view invocation, const Settings& settings,
               frame::Console& console)
      : invocation_(invocation),
        settings_(settings),
        console_(console),
        script_(script_file_),
        maps_(fkeys_file_, numpad_file_, settings.html) {}

  frame::RunOutcome run();

 private:
  bool open_outputs();
  bool copy_header();
  bool read_definitions();
  bool close_outputs();
  // Reports that `path` cannot be opened, and returns false for the step
  // to return: the run ends there.
  bool report_cannot_open(std::string_view path);
  void print_summary(std::int64_t count);

  std::string_view invocation_;
  const Settings& settings_;
  frame::Console& console_;
  frame::RunOutcome outcome_;
  frame::OutputFile script_file_, fkeys_file_, numpad_file_;
  QuickchatScript script_;
  KeyMaps maps_;
  std::int64_t count_ = 0;
};

bool GeneratorRun::report_cannot_open(std::string_view path) {
  frame::report_open_failure(console_, invocation_, path);
  return false;
}

bool GeneratorRun::open_outputs() {
  const std::string program = frame::program_directory(invocation_);
  const std::string parent = frame::parent_directory(invocation_);
  const char* ext = settings_.extension();
  if (!script_file_.open(frame::compose_path(parent, kScriptName)))
    return report_cannot_open(script_file_.target());
  if (!fkeys_file_.open(frame::compose_path(program, "MapFKeys", ext)))
    return report_cannot_open(fkeys_file_.target());
  if (!numpad_file_.open(frame::compose_path(program, "MapNumpad", ext)))
    return report_cannot_open(numpad_file_.target());
  script_.preamble(settings_.definition);
  maps_.preamble(settings_.definition);
  return true;
}

bool GeneratorRun::copy_header() {
  const std::string path =
      frame::compose_path(frame::program_directory(invocation_), kHeaderName);
  frame::InputFile header = frame::open_input(path);
  if (!header) return report_cannot_open(path);
  if (settings_.verbose) console_.out << "Header Config:\n";
  frame::LineReader reader(header.get());
  std::string_view line;
  // A header that never ends (a device) stops with its output's failure.
  while (!script_file_.failed() && reader.next(line)) {
    script_.header_line(line);
    if (settings_.verbose) console_.out << line;
  }
  if (reader.failed()) {
    frame::report_read_failure(console_, invocation_, path);
    return false;
  }
  return true;
}

bool GeneratorRun::read_definitions() {
  frame::InputFile input = frame::open_input(settings_.definition);
  if (!input) return report_cannot_open(settings_.definition);
  if (settings_.verbose) console_.out << "Quickchats:\n";
  DefinitionReader definitions(script_, maps_, console_, outcome_,
                               settings_.verbose);
  frame::LineReader reader(input.get());
  std::string_view line;
  // A failed write makes the run fail anyway, so reading stops with it. The
  // reader's lines may be read past their end.
  while (reader.next(line) && !script_file_.failed() && !fkeys_file_.failed() &&
         !numpad_file_.failed())
    definitions.read(line, true);
  if (reader.failed()) {
    frame::report_read_failure(console_, invocation_, settings_.definition);
    return false;
  }
  maps_.trailer();
  count_ = definitions.count();
  return true;
}

// Finishes all three outputs before any of them replaces its target, and
// then replaces the three as one, so that a failed run leaves every
// earlier output as it was.
bool GeneratorRun::close_outputs() {
  for (frame::OutputFile* file : {&script_file_, &fkeys_file_, &numpad_file_}) {
    if (!file->finish()) {
      frame::report_write_failure(console_, invocation_, file->target());
      return false;
    }
  }
  const frame::OutputFile* failed =
      frame::commit({&script_file_, &fkeys_file_, &numpad_file_});
  if (failed == nullptr) return true;
  frame::report_write_failure(console_, invocation_, failed->target());
  return false;
}

void GeneratorRun::print_summary(std::int64_t count) {
  const char* ext = settings_.extension();
  console_.out << "Created " << kScriptName << ", MapFKeys." << ext
               << ", MapNumpad." << ext << ".\n"
               << count << " quickchats.\n";
}

frame::RunOutcome GeneratorRun::run() {
  // Runs in the same tool folder take turns, so that the three outputs
  // always come from one run.
  const frame::FolderLock lock(frame::program_directory(invocation_));
  if (open_outputs() && copy_header() && read_definitions() &&
      close_outputs()) {
    print_summary(count_);
    outcome_.status = 0;
  }
  return outcome_;
}

}  // namespace

frame::RunOutcome run_generator(const std::vector<std::string>& args,
                                frame::Console& console) {
  const std::string invocation = args.empty() ? std::string() : args[0];
  const std::optional<Settings> settings = parse_command_line(args);
  if (!settings) {
    frame::RunOutcome failed;
    frame::print_usage(console, invocation,
                       "Generates " + kScriptName + " from <file>.  See " +
                           std::string(kHelpPage) + " for help.\n");
    return failed;
  }
  return GeneratorRun(invocation, *settings, console).run();
}

}  // namespace tolvane
