// The generator run on a whole definition file and header configuration,
// in a real host folder. The three outputs, the summary and the messages
// are checked byte for byte against a model of the definition file worked
// out here from the file format alone; on top of that the script's
// assignments are counted against the summary, the header must appear
// unchanged, and no temporary file may be left behind.
//
// Input: one byte of options (bit 0 "-v", bit 1 "-html"), one byte giving
// the header's length, the header, then the definition file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "frame/run.h"
#include "fuzz_support.h"
#include "generator/generator_run.h"
#include "generator/key_codes.h"
#include "testing/test_support.h"

using fuzz_support::check;
using fuzz_support::crlf;

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips white space, takes one sign, then digits up to the first other character: "-7x" gives -7,
// no digits give 0.
std::int32_t model_decimal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t value = 0;
  // The cap of 2^32 lies beyond both ends of the 32-bit range, so a long number cannot overflow
  // value * 10 yet still ends at a limit: 99999999999 stays at 4294967296 and becomes INT32_MAX.
  for (; i < s.size() && is_digit(s[i]); ++i)
    value = std::min<std::int64_t>(value * 10 + (s[i] - '0'), 1LL << 32);
  value = negative ? -value : value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// Base nine, where digit d stands for d - 1; adding 0xFFFFFFFF subtracts 1 modulo 2^32. "321" goes
// 2, 2 * 9 + 1 = 19, 19 * 9 + 0 = 171, and a lone "0" wraps to -1. Neither white space nor a sign
// is passed over, so " 3" gives 0.
std::int32_t model_fkeys(std::string_view s) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < s.size() && is_digit(s[i]); ++i)
    value = (value * 9 + static_cast<std::uint64_t>(s[i] - '0') + 0xFFFFFFFFu) &
            0xFFFFFFFFu;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Text as an HTML key map shows it: every '&', '<' and '>' as its entity.
std::string html_text(const std::string& text) {
  // One pass over the source text, so the '&' of an entity just added is not escaped again.
  std::string shown;
  for (char c : text) {
    if (c == '&')
      shown += "&amp;";
    else if (c == '<')
      shown += "&lt;";
    else if (c == '>')
      shown += "&gt;";
    else
      shown += c;
  }
  return shown;
}

// The outputs that a definition file must give.
struct Model {
  bool html = false;
  std::string script, fkeys, numpad, out, err;
  std::int64_t count = 0;
  // The number that the next entry gets. It carries over from line to line, so the lines must come
  // in file order.
  std::int32_t index = 0;

  void line(const std::string& line, bool verbose);
  void entry(const std::string& line, bool verbose);
  // A T string or heading as the key maps show it.
  std::string shown(const std::string& text) const {
    return html ? html_text(text) : text;
  }
};

void Model::line(const std::string& l, bool verbose) {
  bool blank = true;
  for (char c : l) blank = blank && is_space(c);
  // An empty line counts as blank too, which keeps l[0] below in range.
  if (blank) return;
  // The order of the cases decides: "id=" anywhere in the line wins over "fn=", and both win over
  // the first character, so "// id=5" sets the index to 5 and is not copied to the maps.
  if (auto id = l.find("id="); id != std::string::npos) {
    index = model_decimal(std::string_view(l).substr(id + 3));
  } else if (auto fn = l.find("fn="); fn != std::string::npos) {
    index = model_fkeys(std::string_view(l).substr(fn + 3));
  } else if (l[0] == '/') {
    // The line brings its own line feed; a piece cut at the length limit has none, so whatever
    // follows it continues on the same line.
    fkeys += (html ? "<BR>" : "") + crlf(shown(l));
    numpad += (html ? "<BR>" : "") + crlf(shown(l));
  } else if (l[0] == '.') {
    // Added as unsigned, so that INT32_MAX wraps to INT32_MIN instead of overflowing, which is
    // undefined for signed numbers.
    index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
  } else {
    entry(l, verbose);
  }
}

void Model::entry(const std::string& l, bool verbose) {
  // In Say("Everybody",1,"Hi","w") the first quoted string is passed over, so T lies between q[2]
  // and q[3] and W between q[4] and q[5]. Without "Say" the line's first four quotes are taken.
  // Quotes before "Say" do not count.
  const std::size_t say = l.find("Say");
  const std::size_t start = say == std::string::npos ? 0 : say;
  const std::size_t skip = say == std::string::npos ? 0 : 2;
  std::vector<std::size_t> q;
  for (std::size_t i = start; i < l.size(); ++i)
    if (l[i] == '"') q.push_back(i);
  if (q.size() < skip + 4) {
    // A garbled line leaves the index and the count as they were. Its own line feed, if it has
    // one, is followed by one more.
    err += "Skipped garble: " + l + "\n";
    return;
  }
  const std::string t = l.substr(q[skip] + 1, q[skip + 1] - q[skip] - 1);
  const std::string w =
      l.substr(q[skip + 2] + 1, q[skip + 3] - q[skip + 2] - 1);
  const std::string n = std::to_string(index);
  script +=
      crlf("$qcT[" + n + "]=\"" + t + "\"; $qcW[" + n + "]=\"" + w + "\";\n");
  const std::string br = html ? "<BR>" : "";
  // The F-key code comes from the generator's own conversion, which key_codes_fuzz.cc checks by
  // reading codes back; the numpad code is the index in decimal.
  fkeys += br + std::string(tolvane::fkey_code(index).view()) + ": " +
           crlf(shown(t)) + "\r\n";
  numpad += br + n + ": " + crlf(shown(t)) + "\r\n";
  if (verbose) out += "\"" + t + "\" " + w + "\n";
  ++count;
  index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

}  // namespace

// Runs the generator in this process with its console caught in strings, feeds the same bytes to
// Model, then compares. A failed check() aborts, so later checks may build on what earlier ones
// have shown.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const bool verbose = data[0] & 1, html = data[0] & 2;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2,
                              size - 2);
  const std::string_view header = rest.substr(0, data[1]);
  // substr() cuts the header short when data[1] exceeds the bytes left, so the split goes by the
  // header's real size; the definitions are then empty.
  const std::string_view definitions = rest.substr(header.size());

  const fuzz_support::Host& host = fuzz_support::host();
  const std::string defs = host.root + "/defs.txt";
  test_support::write_file(host.tool + "/Tolvane.cs", header);
  test_support::write_file(defs, definitions);
  std::vector<std::string> args{host.tool + "/Tolvane"};
  if (verbose) args.push_back("-v");
  if (html) args.push_back("-html");
  args.push_back(defs);

  std::ostringstream out, err;
  frame::Console console{out, err};
  frame::Reporter reporter(console, args[0]);
  tolvane::run_generator(args, reporter);
  const frame::RunOutcome outcome = reporter.outcome();

  Model model;
  model.html = html;
  const std::string from = test_support::generated_from(defs, "Tolvane v3");
  std::string header_copy;
  if (verbose) model.out = "Header Config:\n";
  for (const std::string& line : fuzz_support::model_lines(header)) {
    header_copy += crlf(line);
    if (verbose) model.out += line;
  }
  if (verbose) model.out += "Quickchats:\n";
  for (const std::string& line : fuzz_support::model_lines(definitions))
    model.line(line, verbose);
  const std::string ext = html ? "html" : "txt";
  model.out += "Created scripts/quickchat.cs, MapFKeys." + ext +
               ", MapNumpad." + ext + ".\n" + std::to_string(model.count) +
               " quickchats.\n";

  // Garbled lines are reported but do not fail the run, so status 0 is expected for every input.
  check(outcome.status == 0, "the run succeeds");
  check(outcome.garbled == !model.err.empty(), "garble flag");
  check(err.str() == model.err, "standard error");
  check(out.str() == model.out, "standard output and summary");

  const std::string script =
      test_support::read_file(host.scripts + "/quickchat.cs");
  const std::string preamble = from + "\r\n";
  check(script.compare(0, preamble.size(), preamble) == 0, "script preamble");
  // compare() throws when its start lies past the end; the check before has shown that the script
  // is at least as long as the preamble.
  check(script.compare(preamble.size(), header_copy.size(), header_copy) == 0,
        "the header bytes appear unchanged in the script");
  const std::string body = script.substr(
      std::min(script.size(), preamble.size() + header_copy.size()));
  // T and W hold no line feed, so every assignment is one line of its own.
  std::int64_t assignments = 0;
  for (std::size_t at = 0; at < body.size(); ++assignments) {
    const std::size_t end = body.find('\n', at);
    // The order of these tests matters: once the line is known to begin with the five bytes of
    // "$qcT[", end - 3 cannot fall before its start.
    check(end != std::string::npos && body.compare(at, 5, "$qcT[") == 0 &&
              body.compare(end - 3, 3, "\";\r") == 0,
          "every line after the header is an assignment");
    at = end + 1;
  }
  check(assignments == model.count,
        "the script's assignments count equals the summary count");
  check(body == model.script, "the script's assignments");

  const std::string open = html ? "<HTML><BODY>\r\n" : "";
  const std::string br = html ? "<BR>" : "";
  const std::string head =
      html ? "<MULTICOL COLS=5 STYLE=\"display:block;columns:5;"
             "overflow-wrap:break-word\">\r\n<FONT SIZE=-2>\r\n"
           : "";
  const std::string tail = html ? "</FONT></MULTICOL></BODY></HTML>\r\n" : "";
  check(test_support::read_file(host.tool + "/MapFKeys." + ext) ==
            open + from + br +
                "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n" + head +
                model.fkeys + tail,
        "the F-key map");
  check(
      test_support::read_file(host.tool + "/MapNumpad." + ext) ==
          open + from + br +
              "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n" +
              head + model.numpad + tail,
      "the numpad map");

  // The folders outlive this input, so a file left behind here would fail later inputs too.
  for (const std::string& folder : {host.tool, host.scripts})
    for (const std::string& name : test_support::list_folder(folder))
      check(name.find(".tmp") == std::string::npos, "no temporary file left");
  return 0;
}
