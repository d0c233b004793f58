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

enum class IndexKey { kNone, kId, kFn };

// Which key sets the index: the first "id=" anywhere in the line, or
// failing that the first "fn="; `rest` is the text after it. Both keys end
// in '=', which few lines hold, so one search for that byte finds either.
IndexKey index_key(std::string_view line, std::string_view& rest) {
  IndexKey found = IndexKey::kNone;
  for (auto at = line.find('=', 2); at != npos; at = line.find('=', at + 1)) {
    const std::string_view name = line.substr(at - 2, 2);
    if (name == "id" || (name == "fn" && found == IndexKey::kNone)) {
      found = name == "id" ? IndexKey::kId : IndexKey::kFn;
      rest = line.substr(at + 1);
      if (found == IndexKey::kId) break;
    }
  }
  return found;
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

void DefinitionReader::read(frame::PaddedText line) {
  const std::string_view text = line;
  if (is_blank(text)) return;
  std::string_view rest;
  const IndexKey key = index_key(text, rest);
  if (key == IndexKey::kId) {
    index_ = decimal_value(rest);
  } else if (key == IndexKey::kFn) {
    index_ = fkey_value(rest);
  } else if (text.front() == '/') {
    maps_.comment(text);
  } else if (text.front() == '.') {
    advance();
  } else {
    entry(line);
  }
}

void DefinitionReader::advance() {
  // The index wraps as a 32-bit two's complement number.
  index_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(index_) + 1u);
}

void DefinitionReader::entry(frame::PaddedText line) {
  // A line that names Say is a Say statement, whose first quoted argument
  // is not part of the quickchat.
  const auto say = std::string_view(line).find("Say");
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
