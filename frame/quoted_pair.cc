#include "quoted_pair.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "padded_text.h"

namespace frame {

namespace {

QuotedPair between(const char* const (&quotes)[4]) {
  const auto inside = [](const char* open, const char* close) {
    return std::string_view(open + 1,
                            static_cast<std::size_t>(close - open - 1));
  };
  return {inside(quotes[0], quotes[1]), inside(quotes[2], quotes[3])};
}

// The quotes of a padded line are found 64 bytes at a time, one bit for
// each byte, and counted off the bits: no search for each quote, and for
// the usual line no loop but the one over its few quotes.
std::optional<QuotedPair> padded_pair(const char* from, const char* end,
                                      std::size_t first) {
  const char* quotes[4];
  std::size_t seen = 0;
  for (; from < end; from += 64) {
    std::uint64_t bits = byte_bits(from, '"');
    if (end - from < 64) bits &= (std::uint64_t{1} << (end - from)) - 1;
    for (; bits != 0 && seen < first; bits &= bits - 1) ++seen;
    for (; bits != 0; bits &= bits - 1) {
      quotes[seen++ - first] = from + std::countr_zero(bits);
      if (seen == first + 4) return between(quotes);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QuotedPair> extract_pair(std::string_view line, std::size_t start,
                                       int skip, bool padded) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  if (padded)
    return padded_pair(line.data() + start, line.data() + line.size(),
                       2 * static_cast<std::size_t>(skip));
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
  return between(quotes);
}

}  // namespace frame
