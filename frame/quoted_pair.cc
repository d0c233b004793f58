#include "quoted_pair.h"

#include <bit>
#include <cstdint>

namespace frame {

namespace {

QuotedPair between(const char* const (&quotes)[4]) {
  const auto inside = [](const char* open, const char* close) {
    return PaddedText(
        std::string_view(open + 1, static_cast<std::size_t>(close - open - 1)));
  };
  return {inside(quotes[0], quotes[1]), inside(quotes[2], quotes[3])};
}

}  // namespace

// Every quote opens or closes a string, so T and W lie between the four
// quotes that follow the two of each skipped string. The quotes are found
// 64 bytes at a time, one bit for each byte, and counted off the bits: no
// search for each quote, and for the usual line no loop but the one over
// its few quotes.
std::optional<QuotedPair> extract_pair(PaddedText line, std::size_t start,
                                       int skip) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  const std::size_t first = 2 * static_cast<std::size_t>(skip);
  const char* const end = line.data() + line.size();
  const char* quotes[4];
  std::size_t seen = 0;
  for (const char* from = line.data() + start; from < end; from += 64) {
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

}  // namespace frame
