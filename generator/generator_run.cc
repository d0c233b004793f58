#include "generator_run.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "definition_reader.h"
#include "frame/frame.h"
#include "key_maps.h"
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
  // The target of each output, in both forms of the key maps, for the
  // leftovers of runs in either form.
  std::string script_target() const;
  std::string map_target(std::string_view name, std::string_view ext) const;

  // The three outputs, in the order in which they are opened.
  std::array<frame::OutputFile*, 3> outputs() {
    return {&script_file_, &fkeys_file_, &numpad_file_};
  }
  bool any_output_failed();

  // The targets of all five outputs that a run may make.
  std::array<std::string, 5> every_target() const;
  bool take_turns();
  bool put_right();
  bool open_outputs();
  void write_preambles();
  bool copy_header();
  bool read_definitions();
  void write_trailers();
  bool close_outputs();
  // Reports that `path` cannot be opened, and returns false for the step
  // to return: the run ends there.
  bool report_cannot_open(std::string_view path);
  void print_summary(std::int64_t count);

  std::string_view invocation_;
  const Settings& settings_;
  frame::Console& console_;
  frame::RunOutcome outcome_;
  frame::Turns turns_;
  frame::OutputFile script_file_, fkeys_file_, numpad_file_;
  QuickchatScript script_;
  KeyMaps maps_;
  std::int64_t count_ = 0;
};

bool GeneratorRun::report_cannot_open(std::string_view path) {
  frame::report_open_failure(console_, invocation_, path);
  return false;
}

// Asked after every line, so the three are tested by name: gathering them
// in an array for a loop, as outputs() does, made reading the definitions
// several per cent slower.
bool GeneratorRun::any_output_failed() {
  return script_file_.failed() || fkeys_file_.failed() || numpad_file_.failed();
}

std::string GeneratorRun::script_target() const {
  return frame::compose_path(frame::parent_directory(invocation_), kScriptName);
}

std::string GeneratorRun::map_target(std::string_view name,
                                     std::string_view ext) const {
  return frame::compose_path(frame::program_directory(invocation_), name, ext);
}

std::array<std::string, 5> GeneratorRun::every_target() const {
  return {script_target(), map_target("MapFKeys", "txt"),
          map_target("MapNumpad", "txt"), map_target("MapFKeys", "html"),
          map_target("MapNumpad", "html")};
}

// Runs on the same tool folder, or on the same scripts folder from
// another tool folder, take turns, so that the three outputs always come
// from one run; so do runs whose outputs lead, through links, to files in
// one folder, where their new and set-aside files lie.
bool GeneratorRun::take_turns() {
  std::vector<std::string> folders = {frame::folder_of(invocation_),
                                      frame::folder_of(script_target())};
  for (const std::string& target : every_target())
    folders.push_back(frame::folder_of(frame::follow_links(target)));
  const auto problem = turns_.take(folders, [this](const std::string& folder) {
    frame::report_waiting(console_, invocation_, folder);
  });
  if (problem) frame::report(console_, invocation_, outcome_, *problem);
  return !problem;
}

// A set left that cannot be put right ends the run before it writes.
bool GeneratorRun::put_right() {
  const auto targets = every_target();
  const frame::Recovered recovered =
      frame::put_right(targets, frame::Leftovers::kSets);
  frame::report(console_, invocation_, outcome_, recovered.problems);
  return recovered.settled;
}

bool GeneratorRun::open_outputs() {
  const char* ext = settings_.extension();
  const std::array<std::string, 3> targets = {script_target(),
                                              map_target("MapFKeys", ext),
                                              map_target("MapNumpad", ext)};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    frame::OutputFile& file = *outputs()[i];
    if (!file.open(targets[i])) return report_cannot_open(file.target());
  }
  return true;
}

void GeneratorRun::write_preambles() {
  script_.preamble(settings_.definition);
  maps_.preamble(settings_.definition);
}

bool GeneratorRun::copy_header() {
  const std::string path =
      frame::compose_path(frame::program_directory(invocation_), kHeaderName);
  frame::InputFile header = frame::open_input(path);
  if (!header) return report_cannot_open(path);
  if (settings_.verbose) console_.out << "Header Config:\n";
  frame::LineReader reader(header.get());
  frame::PaddedText line;
  // A header that never ends (a device) stops with its output's failure.
  while (!script_file_.failed() && reader.next(line)) {
    script_.header_line(line);
    if (settings_.verbose) console_.out << std::string_view(line);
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
  frame::LineReader reader(input.get(), DefinitionReader::kMarked);
  frame::MarkedText line;
  // A failed write makes the run fail anyway, so reading stops with it.
  while (reader.next(line) && !any_output_failed()) definitions.read(line);
  if (reader.failed()) {
    frame::report_read_failure(console_, invocation_, settings_.definition);
    return false;
  }
  count_ = definitions.count();
  return true;
}

void GeneratorRun::write_trailers() { maps_.trailer(); }

// Finishes all three outputs before any of them replaces its target, and
// then replaces the three as one, so that a failed run leaves every
// earlier output as it was.
bool GeneratorRun::close_outputs() {
  return frame::finish_and_commit(console_, invocation_, outcome_, outputs());
}

void GeneratorRun::print_summary(std::int64_t count) {
  const char* ext = settings_.extension();
  console_.out << "Created " << kScriptName << ", MapFKeys." << ext
               << ", MapNumpad." << ext << ".\n"
               << count << " quickchats.\n";
}

frame::RunOutcome GeneratorRun::run() {
  if (!take_turns() || !put_right() || !open_outputs()) return outcome_;
  write_preambles();
  if (!copy_header() || !read_definitions()) return outcome_;
  write_trailers();
  if (!close_outputs()) return outcome_;
  print_summary(count_);
  outcome_.status = 0;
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
