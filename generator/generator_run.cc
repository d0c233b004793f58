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
  GeneratorRun(const Settings& settings, frame::Reporter& reporter)
      : invocation_(reporter.invocation()),
        settings_(settings),
        reporter_(reporter),
        script_(script_file_.buffer()),
        maps_(fkeys_file_.buffer(), numpad_file_.buffer(), settings.html) {}

  // True when the whole run succeeded.
  bool run();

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
  // Says that `path` cannot be opened, or read, and returns false for the
  // step to return: the run ends there.
  bool cannot_open(std::string_view path);
  bool cannot_read(std::string_view path);
  void print_summary(std::int64_t count);

  std::string_view invocation_;
  const Settings& settings_;
  frame::Reporter& reporter_;
  frame::Turns turns_;
  frame::OutputFile script_file_, fkeys_file_, numpad_file_;
  QuickchatScript script_;
  KeyMaps maps_;
  std::int64_t count_ = 0;
};

bool GeneratorRun::cannot_open(std::string_view path) {
  reporter_.say({frame::Problem::Kind::kCannotOpen, std::string(path)});
  return false;
}

bool GeneratorRun::cannot_read(std::string_view path) {
  reporter_.say({frame::Problem::Kind::kCannotRead, std::string(path)});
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
  return turns_.take(folders, reporter_);
}

// A set left that cannot be put right ends the run before it writes.
bool GeneratorRun::put_right() {
  const auto targets = every_target();
  const frame::Recovered recovered =
      frame::put_right(targets, frame::Leftovers::kEveryStage);
  reporter_.say(recovered.problems);
  return recovered.settled;
}

bool GeneratorRun::open_outputs() {
  const char* ext = settings_.extension();
  const std::array<std::string, 3> targets = {script_target(),
                                              map_target("MapFKeys", ext),
                                              map_target("MapNumpad", ext)};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    frame::OutputFile& file = *outputs()[i];
    if (!file.open(targets[i])) return cannot_open(file.target());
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
  if (!header) return cannot_open(path);
  if (settings_.verbose) reporter_.out() << "Header Config:\n";
  frame::LineReader reader(header.get());
  frame::PaddedText line;
  // A header that never ends (a device) stops with its output's failure.
  while (!script_file_.failed() && reader.next(line)) {
    script_.header_line(line);
    if (settings_.verbose) reporter_.out() << std::string_view(line);
  }
  return !reader.failed() || cannot_read(path);
}

bool GeneratorRun::read_definitions() {
  frame::InputFile input = frame::open_input(settings_.definition);
  if (!input) return cannot_open(settings_.definition);
  if (settings_.verbose) reporter_.out() << "Quickchats:\n";
  DefinitionReader definitions(script_, maps_, reporter_, settings_.verbose);
  frame::LineReader reader(input.get(), DefinitionReader::kMarked);
  frame::MarkedText line;
  // A failed write makes the run fail anyway, so reading stops with it.
  while (reader.next(line) && !any_output_failed()) definitions.read(line);
  if (reader.failed()) return cannot_read(settings_.definition);
  count_ = definitions.count();
  return true;
}

void GeneratorRun::write_trailers() { maps_.trailer(); }

// Finishes all three outputs before any of them replaces its target, and
// then replaces the three as one, so that a failed run leaves every
// earlier output as it was.
bool GeneratorRun::close_outputs() {
  const frame::CommitResult result =
      frame::finish_and_commit(outputs(), reporter_.out());
  reporter_.say(result.problems);
  return result.in_place;
}

void GeneratorRun::print_summary(std::int64_t count) {
  const char* ext = settings_.extension();
  reporter_.out() << "Created " << kScriptName << ", MapFKeys." << ext
                  << ", MapNumpad." << ext << ".\n"
                  << count << " quickchats.\n";
}

bool GeneratorRun::run() {
  if (!take_turns() || !put_right() || !open_outputs()) return false;
  write_preambles();
  if (!copy_header() || !read_definitions()) return false;
  write_trailers();
  if (!close_outputs()) return false;
  print_summary(count_);
  return true;
}

}  // namespace

void run_generator(const std::vector<std::string>& args,
                   frame::Reporter& reporter) {
  const std::optional<Settings> settings = parse_command_line(args);
  if (!settings) {
    reporter.say({frame::Problem::Kind::kUsage,
                  "Generates " + kScriptName + " from <file>.  See " +
                      std::string(kHelpPage) + " for help.\n"});
    return;
  }
  if (GeneratorRun(*settings, reporter).run()) reporter.outcome().status = 0;
}

}  // namespace tolvane
