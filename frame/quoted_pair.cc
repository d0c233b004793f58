#include "quoted_pair.h"

#include <cstring>

namespace frame {

namespace {

// The next double quote from `from` on, or `end`.
const char* next_quote(const char* from, const char* end) {
  const void* q = std::memchr(from, '"', end - from);
  return q == nullptr ? end : static_cast<const char*>(q);
}

// Reads the quoted string that opens at or after `from`; on success moves
// `from` past its closing quote.
bool quoted(const char*& from, const char* end, std::string_view& text) {
  const char* open = next_quote(from, end);
  if (open == end) return false;
  const char* close = next_quote(open + 1, end);
  if (close == end) return false;
  text = std::string_view(open + 1, close - open - 1);
  from = close + 1;
  return true;
}

}  // namespace

std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip) {
  if (start >= line.size()) return std::nullopt;
  const char* from = line.data() + start;
  const char* const end = line.data() + line.size();
  std::string_view skipped;
  for (int i = 0; i < skip; ++i)
    if (!quoted(from, end, skipped)) return std::nullopt;
  QuotedPair pair;
  if (!quoted(from, end, pair.t) || !quoted(from, end, pair.w))
    return std::nullopt;
  return pair;
}

}  // namespace frame
