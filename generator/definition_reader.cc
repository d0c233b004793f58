#include "definition_reader.h"

#include "key_codes.h"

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

// The text after the first `key` in `line`, or nothing. Each key ends in
// '=', which few lines hold, so the search looks for that byte and then
// at the letters before it.
bool after(std::string_view line, std::string_view key,
           std::string_view& rest) {
  const std::size_t lead = key.size() - 1;
  for (auto at = line.find(key[lead], lead); at != npos;
       at = line.find(key[lead], at + 1)) {
    if (line.compare(at - lead, lead, key.substr(0, lead)) == 0) {
      rest = line.substr(at + 1);
      return true;
    }
  }
  return false;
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

void DefinitionReader::read(std::string_view line) {
  std::string_view rest;
  if (is_blank(line)) return;
  if (after(line, "id=", rest)) {
    index_ = decimal_value(rest);
  } else if (after(line, "fn=", rest)) {
    index_ = fkey_value(rest);
  } else if (line.front() == '/') {
    maps_.comment(line);
  } else if (line.front() == '.') {
    advance();
  } else {
    entry(line);
  }
}

void DefinitionReader::advance() {
  // The index wraps as a 32-bit two's complement number.
  index_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(index_) + 1u);
}

void DefinitionReader::entry(std::string_view line) {
  // A line that names Say is a Say statement, whose first quoted argument
  // is not part of the quickchat.
  const auto say = line.find("Say");
  const auto pair = say == npos ? frame::extract_pair(line, 0, 0)
                                : frame::extract_pair(line, say, 1);
  if (!pair) {
    frame::report_garble(console_, outcome_, line);
    return;
  }
  script_.assignment(index_, pair->t, pair->w);
  maps_.entry(index_, pair->t);
  if (verbose_) console_.out << '"' << pair->t << "\" " << pair->w << '\n';
  ++count_;
  advance();
}

}  // namespace tolvane
