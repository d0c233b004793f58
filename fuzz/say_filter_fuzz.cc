// The Say filter run on a whole script in a real host folder. Brimmet.txt,
// the summary and the messages are checked byte for byte against a model
// worked out here from the filter's rules: every byte of a Say line's T and
// W must reach the list, a garbled Say line must reach it as read, and no
// temporary file may be left behind. Apart from the model, each fixed form
// in the list must read back, as the generator reads a Say statement, as
// the T and W it was made from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter/filter_run.h"
#include "frame/line_reader.h"
#include "frame/quoted_pair.h"
#include "frame/run.h"
#include "fuzz_support.h"
#include "testing/test_support.h"

using fuzz_support::check;
using fuzz_support::crlf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const fuzz_support::Host& host = fuzz_support::host();
  const std::string input = host.root + "/input.cs";
  test_support::write_file(input, script);

  std::ostringstream out, err;
  frame::Console console{out, err};
  const std::vector<std::string> args{host.tool + "/Brimmet", input};
  frame::Reporter reporter(console, args[0]);
  brimmet::run_filter(args, reporter);
  const frame::RunOutcome outcome = reporter.outcome();

  std::string list = test_support::generated_from(input, "Brimmet") + "\r\n";
  std::string garbles;
  std::int64_t count = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& line : fuzz_support::model_lines(script)) {
    const std::size_t say = line.find("Say(");
    if (say == std::string::npos) continue;
    std::vector<std::size_t> q;
    for (std::size_t i = say; i < line.size(); ++i)
      if (line[i] == '"') q.push_back(i);
    if (q.size() < 6) {
      garbles += "Skipped garble: " + line + "\n";
      list += crlf(line);
      continue;
    }
    const std::string t = line.substr(q[2] + 1, q[3] - q[2] - 1);
    const std::string w = line.substr(q[4] + 1, q[5] - q[4] - 1);
    pairs.emplace_back(t, w);
    list += "Say(\"Everybody\",1,\"" + t + "\",\"" + w + "\");\r\n";
    ++count;
  }

  check(outcome.status == 0, "the run succeeds");
  check(outcome.garbled == !garbles.empty(), "garble flag");
  check(err.str() == garbles, "standard error");
  check(out.str() ==
            "Created Brimmet.txt.\n" + std::to_string(count) + " quickchats.\n",
        "summary");
  const std::string written =
      test_support::read_file(host.tool + "/Brimmet.txt");
  check(written == list, "every byte of T and W reaches Brimmet.txt");
  // The fixed forms are what the list is for: the generator, reading each
  // as a Say statement, finds the same T and W in them, each that its line
  // reader gives as one line. (A fixed form may follow the piece of an
  // over-long garbled line on the same line.)
  const std::string_view fixed = "Say(\"Everybody\",1,\"";
  std::vector<std::pair<std::string, std::string>> whole;
  for (const auto& [t, w] : pairs)
    if (fixed.size() + t.size() + w.size() + 6 < frame::LineReader::kMaxLine)
      whole.emplace_back(t, w);
  std::size_t found = 0;
  for (std::size_t at = written.find(fixed);
       at != std::string::npos && found < whole.size();
       at = written.find(fixed, at + 1)) {
    const std::size_t end = std::min(written.find("\r\n", at), written.size());
    if (end - at >= frame::LineReader::kMaxLine) continue;
    const test_support::Padded line(written.substr(at, end - at) + "\n");
    const auto pair = frame::extract_pair(line, 0, 1);
    if (pair && std::string_view(pair->t) == whole[found].first &&
        std::string_view(pair->w) == whole[found].second)
      ++found;
  }
  check(found == whole.size(), "each fixed form reads back as its T and W");
  for (const std::string& name : test_support::list_folder(host.tool))
    check(name.find(".tmp") == std::string::npos, "no temporary file left");
  return 0;
}
