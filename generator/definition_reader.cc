#include "definition_reader.h"

#include "frame/quoted_pair.h"

namespace tolvane {

namespace {

constexpr auto npos = std::string_view::npos;

// Bytes are taken at their own value: nothing of 128 or more is white
// space or a digit, whatever the locale.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(std::string_view line) {
  for (char c : line)
    if (!is_space(c)) return false;
  return true;
}

// Where a line names the keys that the reader looks for: its first "id=",
// its first "fn=" and its first "Say", or npos. All three hold a byte that
// DefinitionReader::kMarked names, and few lines hold any, so the marks
// of those bytes find them in one look for the usual line.
struct Keys {
  std::size_t id = npos, fn = npos, say = npos;
};

// Takes the marked byte at `at` into `keys`; true once the keys are
// settled (a first "id=" decides, whatever follows).
bool take_mark(std::string_view text, std::size_t at, Keys& keys) {
  if (text[at] == 'S') {
    if (keys.say == npos && at + 3 <= text.size() && text[at + 1] == 'a' &&
        text[at + 2] == 'y')
      keys.say = at;
    return false;
  }
  if (at < 2) return false;
  const std::string_view name = text.substr(at - 2, 2);
  if (name == "id") {
    keys.id = at - 2;
    return true;
  }
  if (name == "fn" && keys.fn == npos) keys.fn = at - 2;
  return false;
}

Keys keys_of(const frame::MarkedText& line) {
  const std::string_view text = line;
  const frame::ByteMarks marks = line.chosen();
  Keys keys;
  for (frame::MarkBits head = line.head(marks); head != 0; head &= head - 1)
    if (take_mark(text, frame::lowest(head), keys)) return keys;
  for (auto at = line.find(marks, 128); at != npos;
       at = line.find(marks, at + 1))
    if (take_mark(text, at, keys)) return keys;
  return keys;
}

}  // namespace

std::int32_t decimal_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

void DefinitionReader::read(const frame::MarkedText& line) {
  const std::string_view text = line;
  if (is_blank(text)) return;
  const Keys keys = keys_of(line);
  if (keys.id != npos) {
    index_ = decimal_value(text.substr(keys.id + 3));
  } else if (keys.fn != npos) {
    index_ = fkey_value(text.substr(keys.fn + 3));
  } else if (text.front() == '/') {
    maps_.comment(text);
  } else if (text.front() == '.') {
    advance();
  } else {
    entry(line, keys.say);
  }
}

void DefinitionReader::advance() {
  // The index wraps as a 32-bit two's complement number.
  index_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(index_) + 1u);
}

// `say`: where the line first names "Say", or npos.
void DefinitionReader::entry(const frame::MarkedText& line, std::size_t say) {
  // A line that names Say is a Say statement, whose first quoted argument
  // is not part of the quickchat.
  const auto pair = say == npos ? frame::extract_pair(line, 0, 0)
                                : frame::extract_pair(line, say, 1);
  if (!pair) {
    reporter_.say({frame::Problem::Kind::kGarble, std::string(line)});
    return;
  }
  // Each code is made once for all the outputs that show it.
  codes_.update(index_);
  script_.assignment(codes_.numpad(), pair->t, pair->w);
  maps_.entry(codes_.fkey(), codes_.numpad(), pair->t);
  if (verbose_)
    reporter_.out() << '"' << std::string_view(pair->t) << "\" "
                    << std::string_view(pair->w) << '\n';
  ++count_;
  advance();
}

}  // namespace tolvane
