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

// Every quote opens or closes a string, so T and W lie between the four
// quotes that follow the two of each skipped string. The quotes come 64
// bytes at a time, one bit for each byte, from `quote_bits(at)`, and are
// counted off the bits: no search for each quote, and for the usual line
// no loop but the one over its few quotes.
template <typename QuoteBits>
std::optional<QuotedPair> pair_of(PaddedText line, std::size_t start, int skip,
                                  QuoteBits quote_bits) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  const std::size_t first = 2 * static_cast<std::size_t>(skip);
  const std::size_t size = line.size();
  const char* quotes[4];
  // The usual line: all the quotes needed lie in the 64 bytes from the
  // start, and are taken off the bits in a row, without a loop.
  {
    std::uint64_t bits = quote_bits(start);
    if (size - start < 64) bits &= (std::uint64_t{1} << (size - start)) - 1;
    for (std::size_t i = 0; i < first; ++i) bits &= bits - 1;
    const std::uint64_t second = bits & (bits - 1),
                        third = second & (second - 1),
                        fourth = third & (third - 1);
    if (fourth != 0) {
      const char* const from = line.data() + start;
      quotes[0] = from + std::countr_zero(bits);
      quotes[1] = from + std::countr_zero(second);
      quotes[2] = from + std::countr_zero(third);
      quotes[3] = from + std::countr_zero(fourth);
      return between(quotes);
    }
  }
  std::size_t seen = 0;
  for (std::size_t at = start; at < size; at += 64) {
    std::uint64_t bits = quote_bits(at);
    if (size - at < 64) bits &= (std::uint64_t{1} << (size - at)) - 1;
    for (; bits != 0 && seen < first; bits &= bits - 1) ++seen;
    for (; bits != 0; bits &= bits - 1) {
      quotes[seen++ - first] = line.data() + at + std::countr_zero(bits);
      if (seen == first + 4) return between(quotes);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QuotedPair> extract_pair(const MarkedText& line,
                                       std::size_t start, int skip) {
  const ByteMarks quotes = line.quotes();
  return pair_of(line.text(), start, skip,
                 [quotes](std::size_t at) { return quotes.from(at); });
}

std::optional<QuotedPair> extract_pair(PaddedText line, std::size_t start,
                                       int skip) {
  return pair_of(line, start, skip, [line](std::size_t at) {
    return byte_bits(line.data() + at, '"');
  });
}

}  // namespace frame
