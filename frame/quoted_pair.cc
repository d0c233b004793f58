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
// quotes that follow the two of each skipped string. The quotes come as
// bits, one for each byte: `quote_bits(at)` gives those of the 64 bytes
// from `at`, `head_bits(at)` those of the 128 bytes from `at` that lie in
// the line. They are counted off the bits: no search for each quote, and
// for the usual line, whose quotes lie within 128 bytes of the start, no
// loop and no branch but the one that says whether they are all there.
template <typename QuoteBits, typename HeadBits>
std::optional<QuotedPair> pair_of(PaddedText line, std::size_t start, int skip,
                                  QuoteBits quote_bits, HeadBits head_bits) {
  if (start >= line.size() || skip < 0) return std::nullopt;
  const std::size_t first = 2 * static_cast<std::size_t>(skip);
  const std::size_t size = line.size();
  const char* quotes[4];
  if (skip <= 1) {
    MarkBits bits = head_bits(start);
    const MarkBits after_skipped = bits & (bits - 1);
    bits = skip == 1 ? after_skipped & (after_skipped - 1) : bits;
    const MarkBits second = bits & (bits - 1), third = second & (second - 1),
                   fourth = third & (third - 1);
    if (fourth != 0) {
      const char* const from = line.data() + start;
      quotes[0] = from + lowest_set(bits);
      quotes[1] = from + lowest_set(second);
      quotes[2] = from + lowest_set(third);
      quotes[3] = from + lowest_set(fourth);
      return between(quotes);
    }
    if (size - start <= 128) return std::nullopt;
  }
  std::size_t seen = 0;
  for (std::size_t at = start; at < size; at += 64) {
    std::uint64_t bits = quote_bits(at);
    if (size - at < 64) bits &= (std::uint64_t{1} << (size - at)) - 1;
    for (; bits != 0 && seen < first; bits &= bits - 1) ++seen;
    for (; bits != 0; bits &= bits - 1) {
      quotes[seen++ - first] = line.data() + at + lowest_set(bits);
      if (seen == first + 4) return between(quotes);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<QuotedPair> extract_pair(const MarkedText& line,
                                       std::size_t start, int skip) {
  const ByteMarks quotes = line.quotes();
  const std::size_t size = line.size();
  return pair_of(
      line.text(), start, skip,
      [quotes](std::size_t at) { return quotes.from(at); },
      [quotes, size](std::size_t at) {
        return quotes.from128(at) & bits_below(size - at);
      });
}

// Past the line its padding may be read, 64 bytes and no more.
std::optional<QuotedPair> extract_pair(PaddedText line, std::size_t start,
                                       int skip) {
  const auto quote_bits = [line](std::size_t at) {
    return byte_bits(line.data() + at, '"');
  };
  return pair_of(line, start, skip, quote_bits, [&](std::size_t at) {
    const std::size_t left = line.size() - at;
    MarkBits bits = quote_bits(at);
    if (left > 64) bits |= MarkBits{quote_bits(at + 64)} << 64;
    return bits & bits_below(left);
  });
}

}  // namespace frame
