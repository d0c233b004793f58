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
// T and W go in fixed-size moves; padded texts are never too long for the
// line's room.
void write_fixed_form(frame::LineBuffer& list, const frame::QuotedPair& pair) {
  constexpr std::string_view kSay = "Say(\"Everybody\",1,\"", kComma = "\",\"",
                             kEnd = "\");\r\n";
  constexpr std::size_t kMax =
      kSay.size() + kComma.size() + kEnd.size() + 2 * frame::kMaxPaddedSize;
  frame::LineBuilder<kMax> line(list);
  line.put(kSay);
  line.put(pair.t);
  line.put(kComma);
  line.put(pair.w);
  line.put(kEnd);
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
  void filter_line(const frame::MarkedText& line);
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
  frame::write_generated_from(list_.buffer(), input_, kLabel);
  list_.buffer().write("\n");
}

// Where the line first holds "Say(", found by the marks of its 'S'.
std::size_t find_say(const frame::MarkedText& line) {
  const std::string_view text = line;
  const auto is_say = [text](std::size_t at) {
    return at + 4 <= text.size() && text[at + 1] == 'a' &&
           text[at + 2] == 'y' && text[at + 3] == '(';
  };
  const frame::ByteMarks esses = line.chosen();
  for (frame::MarkBits head = line.head(esses); head != 0; head &= head - 1)
    if (is_say(frame::lowest(head))) return frame::lowest(head);
  for (auto at = line.find(esses, 128); at != std::string_view::npos;
       at = line.find(esses, at + 1))
    if (is_say(at)) return at;
  return std::string_view::npos;
}

void FilterRun::filter_line(const frame::MarkedText& line) {
  const auto say = find_say(line);
  if (say == std::string_view::npos) return;
  const auto pair = frame::extract_pair(line, say, 1);
  if (pair) {
    write_fixed_form(list_.buffer(), *pair);
    ++count_;
    return;
  }
  // A garbled statement is kept as it was read, so that nothing is lost.
  reporter_.say({frame::Problem::Kind::kGarble, std::string(line)});
  list_.buffer().write(line);
}

bool FilterRun::filter_input() {
  frame::InputFile input = frame::open_input(input_);
  if (!input) {
    reporter_.say({frame::Problem::Kind::kCannotOpen, input_});
    return false;
  }
  // The 'S' of "Say(" is marked, so that a line without one costs a look
  // at its marks alone.
  frame::LineReader reader(input.get(), "S");
  frame::MarkedText line;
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
