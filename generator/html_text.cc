#include "html_text.h"

#include <cstdint>
#include <cstring>

namespace tolvane {

namespace {

constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;

// The top bit of each byte of `word` that is markup, and perhaps of bytes
// above it: a byte is zero after the XOR with its markup value exactly when
// it was that byte, and (x - 1) & ~x sets the top bit of a zero byte x (a
// borrow taken from a higher byte can only follow a zero byte below it, so
// the result is zero exactly when no byte is markup). The two angle
// brackets differ only in the bit of value 2: setting it turns both, and
// no other byte, into '>'. A zero byte is no markup.
std::uint64_t markup_bits(std::uint64_t word) {
  const std::uint64_t brackets = (word | kEachByte * 2) ^ (kEachByte * '>');
  const std::uint64_t ampersands = word ^ (kEachByte * '&');
  return (((brackets - kEachByte) & ~brackets) |
          ((ampersands - kEachByte) & ~ampersands)) &
         (kEachByte << 7);
}

template <typename Word>
std::uint64_t load(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

// The text is tested in words of eight bytes, the last of which may overlap
// the one before, with one branch at the end; a shorter text is gathered
// into one word, some of its bytes twice.
bool holds_markup(std::string_view text) {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    std::uint64_t bits = markup_bits(load<std::uint64_t>(p + n - 8));
    for (std::size_t at = 0; at + 8 < n; at += 8)
      bits |= markup_bits(load<std::uint64_t>(p + at));
    return bits != 0;
  }
  if (n >= 4)
    return markup_bits(load<std::uint32_t>(p) | load<std::uint32_t>(p + n - 4)
                                                    << 32) != 0;
  if (n == 0) return false;
  return markup_bits(std::uint64_t{static_cast<unsigned char>(p[0])} |
                     std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
                     std::uint64_t{static_cast<unsigned char>(p[n - 1])}
                         << 16) != 0;
}

}  // namespace tolvane
