// Text that may be read kPadding bytes past its end, over bytes of no
// meaning, as every line that a LineReader gives may: such text is copied
// and searched in steps of a fixed size, whatever its length. For the short
// texts of a line that costs less than a call of memcpy or memchr, which
// branches on the length and so often guesses wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frame {

inline constexpr std::size_t kPadding = 64;

// The most bytes that a padded text holds: a line of the LineReader, its
// line feed included, fits. The writers size the room of an output line
// by it, so that a line built of padded texts always fits in one room.
inline constexpr std::size_t kMaxPaddedSize = 2047;

// A view of text that may be read kPadding bytes past its end and holds at
// most kMaxPaddedSize bytes. The type is the promise: who makes one vouches
// for the bytes past its end, and whoever takes one may read them. It reads
// as the plain text it views wherever a std::string_view is wanted.
class PaddedText {
 public:
  // Empty, with padding of its own.
  constexpr PaddedText() : text_(kNothing, 0) {}

  // `text` is followed by kPadding bytes that may be read, and holds at
  // most kMaxPaddedSize bytes.
  constexpr explicit PaddedText(std::string_view text) : text_(text) {}

  constexpr const char* data() const { return text_.data(); }
  constexpr std::size_t size() const { return text_.size(); }
  constexpr operator std::string_view() const { return text_; }

  // A part of the text is padded too: past its end lie the rest of the
  // text, then the padding.
  constexpr PaddedText substr(std::size_t at, std::size_t size) const {
    return PaddedText(text_.substr(at, size));
  }

 private:
  static constexpr char kNothing[kPadding] = {};

  std::string_view text_;
};

// Copies `text` to `to`, which has room for kPadding bytes past the copy,
// and returns the end of the copy, in moves of 64 bytes, each of four
// moves of 16 bytes, written out: one move of all 64 may be compiled into
// a string instruction, whose start is dear, and a call of memcpy for the
// rest of a longer text branches on its length. Text of up to kPadding
// bytes, the most of it, takes one.
inline char* copy_padded(char* to, PaddedText text) {
  std::size_t at = 0;
  do {
    std::memcpy(to + at, text.data() + at, 16);
    std::memcpy(to + at + 16, text.data() + at + 16, 16);
    std::memcpy(to + at + 32, text.data() + at + 32, 16);
    std::memcpy(to + at + 48, text.data() + at + 48, 16);
    at += kPadding;
  } while (at < text.size());
  return to + text.size();
}

// One bit for each of the 64 bytes from `at`, all of which may be read:
// bit i is set where at[i] is one of `bytes`; in eight words of 8 bytes, as
// any processor can. In a word whose bytes are XORed with a byte sought, a
// byte is zero exactly where it matched: it is the one whose low seven bits
// carry nothing into its top bit and whose top bit is clear. The
// multiplication gathers the eight top bits into the top byte, byte k's
// into bit 56 + k, and no two partial products overlap, so nothing
// carries.
template <typename... Bytes>
std::uint64_t byte_bits_in_words(const char* at, Bytes... bytes) {
  constexpr std::uint64_t kEach = 0x0101010101010101ULL, kLow7 = kEach * 0x7F;
  const auto top_bits = [](std::uint64_t word, char byte) {
    const std::uint64_t x = word ^ (kEach * static_cast<unsigned char>(byte));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
  };
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; i += 8) {
    std::uint64_t word = 0;
    for (int k = 0; k < 8; ++k)  // in this order whatever the byte order
      word |= std::uint64_t{static_cast<unsigned char>(at[i + k])} << 8 * k;
    const std::uint64_t top = (top_bits(word, bytes) | ...);
    bits |= ((top >> 7) * 0x0102040810204080ULL) >> 56 << i;
  }
  return bits;
}

#if defined(__SSE2__)
// The bytes of `v` that are `byte`, or one of `more`, as bytes of all ones.
inline __m128i matches(__m128i v, char byte) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(byte));
}
template <typename... More>
__m128i matches(__m128i v, char byte, More... more) {
  return _mm_or_si128(matches(v, byte), matches(v, more...));
}
#endif

// The same, with SSE2 where the processor has it, as every x86-64 one has:
// a comparison of 16 bytes is one instruction where a word takes several.
// The four comparisons are written out: a loop over them is not unrolled
// at -O2, and shifts by a count in a register then cost more than the
// comparisons.
template <typename... Bytes>
std::uint64_t byte_bits(const char* at, Bytes... bytes) {
#if defined(__SSE2__)
  const auto bits = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(matches(v, bytes...))));
  };
  return bits(0) | bits(16) << 16 | bits(32) << 32 | bits(48) << 48;
#else
  return byte_bits_in_words(at, bytes...);
#endif
}

}  // namespace frame
