#include "filter_run.h"

#include <cstdint>
#include <string_view>

#include "frame/frame.h"

namespace brimmet {

namespace {

constexpr std::string_view kListName = "Brimmet.txt";
constexpr std::string_view kLabel = "Brimmet";
constexpr std::string_view kUsage =
    "Extracts Say statements from <file> and leave them in Brimmet.txt.  "
    "See Tolvane.html for help.\n";

// No argument, or a first argument whose second character is a question
// mark (-? or /?), asks for the usage text.
bool wants_usage(const std::vector<std::string>& args) {
  return args.size() < 2 || (args[1].size() >= 2 && args[1][1] == '?');
}

// Neither T nor W holds a line feed: each lies between quotes on one line.
// The line is built in the list's buffer, in room for all of it, with T
// and W in fixed-size moves; padded texts are never too long for it.
void write_fixed_form(frame::OutputFile& list, const frame::QuotedPair& pair) {
  constexpr std::string_view kSay = "Say(\"Everybody\",1,\"", kComma = "\",\"",
                             kEnd = "\");\r\n";
  static_assert(kSay.size() + kComma.size() + kEnd.size() +
                    2 * frame::kMaxPaddedSize + frame::kPadding <=
                frame::OutputFile::kMaxRoom);
  char* to = list.room(kSay.size() + kComma.size() + kEnd.size() +
                       pair.t.size() + pair.w.size() + frame::kPadding);
  to = frame::place(to, kSay);
  to = frame::copy_padded(to, pair.t);
  to = frame::place(to, kComma);
  to = frame::copy_padded(to, pair.w);
  to = frame::place(to, kEnd);
  list.filled(to);
}

class FilterRun {
 public:
  FilterRun(std::string_view input, frame::Reporter& reporter)
      : invocation_(reporter.invocation()),
        input_(input),
        reporter_(reporter) {}

  // True when the whole run succeeded.
  bool run();

 private:
  std::string list_target() const;
  bool open_list();
  void write_preamble();
  bool filter_input();
  void filter_line(frame::PaddedText line);
  bool close_list();

  std::string_view invocation_;
  std::string input_;
  frame::Reporter& reporter_;
  frame::OutputFile list_;
  std::int64_t count_ = 0;
};

std::string FilterRun::list_target() const {
  return frame::compose_path(frame::program_directory(invocation_), kListName);
}

bool FilterRun::open_list() {
  if (list_.open(list_target())) return true;
  reporter_.say({frame::Problem::Kind::kCannotOpen, list_.target()});
  return false;
}

void FilterRun::write_preamble() {
  frame::write_generated_from(list_, input_, kLabel);
  list_.write("\n");
}

void FilterRun::filter_line(frame::PaddedText line) {
  const auto say = std::string_view(line).find("Say(");
  if (say == std::string_view::npos) return;
  const auto pair = frame::extract_pair(line, say, 1);
  if (pair) {
    write_fixed_form(list_, *pair);
    ++count_;
    return;
  }
  // A garbled statement is kept as it was read, so that nothing is lost.
  reporter_.say({frame::Problem::Kind::kGarble, std::string(line)});
  list_.write(line);
}

bool FilterRun::filter_input() {
  frame::InputFile input = frame::open_input(input_);
  if (!input) {
    reporter_.say({frame::Problem::Kind::kCannotOpen, input_});
    return false;
  }
  frame::LineReader reader(input.get());
  frame::PaddedText line;
  while (reader.next(line) && !list_.failed()) filter_line(line);
  if (reader.failed()) {
    reporter_.say({frame::Problem::Kind::kCannotRead, input_});
    return false;
  }
  return true;
}

bool FilterRun::close_list() {
  frame::OutputFile* const outputs[] = {&list_};
  const frame::CommitResult result =
      frame::finish_and_commit(outputs, reporter_.out());
  reporter_.say(result.problems);
  return result.in_place;
}

bool FilterRun::run() {
  // Runs of the filter may go on beside each other: of what they leave,
  // only the temporaries of runs that have ended are removed.
  const std::string targets[] = {list_target()};
  const frame::Recovered recovered =
      frame::put_right(targets, frame::Leftovers::kTemporaries);
  reporter_.say(recovered.problems);
  if (!recovered.settled || !open_list()) return false;
  write_preamble();
  if (!filter_input() || !close_list()) return false;
  reporter_.out() << "Created " << kListName << ".\n"
                  << count_ << " quickchats.\n";
  return true;
}

}  // namespace

void run_filter(const std::vector<std::string>& args,
                frame::Reporter& reporter) {
  if (wants_usage(args)) {
    reporter.say({frame::Problem::Kind::kUsage, std::string(kUsage)});
    return;
  }
  if (FilterRun(args[1], reporter).run()) reporter.outcome().status = 0;
}

}  // namespace brimmet
