#include "quoted_pair.h"

#include <cstring>

namespace frame {

namespace {

// The position of the next double quote at or after `from`, or npos.
std::size_t next_quote(std::string_view line, std::size_t from) {
  if (from >= line.size()) return std::string_view::npos;
  const void* q = std::memchr(line.data() + from, '"', line.size() - from);
  return q == nullptr ? std::string_view::npos
                      : static_cast<const char*>(q) - line.data();
}

// Reads the quoted string that opens at or after `from`; on success moves
// `from` past its closing quote.
bool quoted(std::string_view line, std::size_t& from, std::string_view& text) {
  const std::size_t open = next_quote(line, from);
  if (open == std::string_view::npos) return false;
  const std::size_t close = next_quote(line, open + 1);
  if (close == std::string_view::npos) return false;
  text = line.substr(open + 1, close - open - 1);
  from = close + 1;
  return true;
}

}  // namespace

std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip) {
  std::size_t from = start;
  std::string_view skipped;
  for (int i = 0; i < skip; ++i)
    if (!quoted(line, from, skipped)) return std::nullopt;
  QuotedPair pair;
  if (!quoted(line, from, pair.t) || !quoted(line, from, pair.w))
    return std::nullopt;
  return pair;
}

}  // namespace frame
