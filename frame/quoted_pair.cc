#include "quoted_pair.h"

#include <cstring>

namespace frame {

std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  // Every quote opens or closes a string, so T and W lie between the
  // four quotes that follow the two of each skipped string. The skipping
  // and the four searches are separate loops, so that the four, always of
  // that count, run without a varying loop end.
  const char* from = line.data() + start;
  const char* const end = line.data() + line.size();
  const auto next_quote = [&]() {
    const void* q =
        std::memchr(from, '"', static_cast<std::size_t>(end - from));
    if (q != nullptr) from = static_cast<const char*>(q) + 1;
    return static_cast<const char*>(q);
  };
  for (int i = 0; i < 2 * skip; ++i)
    if (next_quote() == nullptr) return std::nullopt;
  const char* quotes[4];
  for (const char*& quote : quotes)
    if ((quote = next_quote()) == nullptr) return std::nullopt;
  const auto between = [](const char* open, const char* close) {
    return std::string_view(open + 1,
                            static_cast<std::size_t>(close - open - 1));
  };
  return QuotedPair{between(quotes[0], quotes[1]),
                    between(quotes[2], quotes[3])};
}

}  // namespace frame
