#include "quoted_pair.h"

#include <cstring>

namespace frame {

std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  // Every quote opens or closes a string, so T and W lie between the
  // quotes counted from `start`, after the two of each skipped string.
  const int first = 2 * skip;
  const char* quotes[4];
  const char* from = line.data() + start;
  const char* const end = line.data() + line.size();
  for (int i = 0; i < first + 4; ++i) {
    const void* q = std::memchr(from, '"', end - from);
    if (q == nullptr) return std::nullopt;
    from = static_cast<const char*>(q);
    if (i >= first) quotes[i - first] = from;
    ++from;
  }
  const auto between = [](const char* open, const char* close) {
    return std::string_view(open + 1, static_cast<std::size_t>(close - open - 1));
  };
  return QuotedPair{between(quotes[0], quotes[1]), between(quotes[2], quotes[3])};
}

}  // namespace frame
