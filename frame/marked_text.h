// Padded text with its bytes of interest marked: one bit for each byte,
// set where the byte is one of a few sought. The LineReader marks every
// block that it reads in one pass, 64 bytes at a time, so that the line
// ends, the quotes and the few bytes that a program looks for are found by
// their bits, not by a search of each line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "padded_text.h"

namespace frame {

// The marks of 128 bytes, bit i for the i-th: most lines fit, so that their
// marks are taken in one step, with no loop and no branch on the length.
using MarkBits = unsigned __int128;

// The bits below `n`, all of them from 128 on.
inline MarkBits bits_below(std::size_t n) {
  return n >= 128 ? ~MarkBits{0} : (MarkBits{1} << n) - 1;
}

// The place of the lowest bit set in a word that has one.
[[gnu::always_inline]] inline std::size_t lowest_set(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits));
}

// All ones where `yes`, else none: a choice made of masks, not a branch.
[[gnu::always_inline]] inline std::uint64_t all_if(bool yes) {
  return std::uint64_t{0} - std::uint64_t{yes};
}

// The place of the lowest bit set, or 64 when none is, and of 128 bits, or
// 128. Made of masks rather than branches: which lines hold a mark and
// which do not follow no pattern that a branch could learn, and without
// an instruction of its own to count the bits of zero, a compiler would
// branch on it.
[[gnu::always_inline]] inline std::size_t lowest(std::uint64_t bits) {
  const std::uint64_t none = all_if(bits == 0);
  return (64 & none) | (lowest_set(bits | std::uint64_t{1} << 63) & ~none);
}
// The same of bits of which one at least is set.
[[gnu::always_inline]] inline std::size_t lowest_set(MarkBits bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  const auto high = static_cast<std::uint64_t>(bits >> 64);
  const std::uint64_t in_high = all_if(low == 0);
  return (64 & in_high) + lowest_set((low & ~in_high) | (high & in_high));
}
[[gnu::always_inline]] inline std::size_t lowest(MarkBits bits) {
  const auto low = static_cast<std::uint64_t>(bits);
  const auto high = static_cast<std::uint64_t>(bits >> 64);
  const std::uint64_t in_high = all_if(low == 0), none = all_if(bits == 0);
  const std::uint64_t word = (low & ~in_high) | (high & in_high);
  const std::uint64_t place =
      (64 & in_high) + lowest_set(word | std::uint64_t{1} << 63);
  return (128 & none) | (place & ~none);
}

// The marks of one byte over a text: the mark of the text's byte i is bit
// (first + i) % 64 of words[(first + i) / 64]. The words cover the text
// and its padding, and one word more, so that the 64 bits from any byte
// of the text may be read; the bits of bytes past the text's end are of no
// meaning. Two words more may be read.
class ByteMarks {
 public:
  constexpr ByteMarks() = default;
  constexpr ByteMarks(const std::uint64_t* words, std::size_t first)
      : words_(words), first_(first) {}

  // The marks of the 64 bytes from byte `at` of the text on: bit i for
  // byte at + i.
  std::uint64_t from(std::size_t at) const {
    const std::size_t bit = first_ + at;
    const std::uint64_t* const word = words_ + bit / 64;
    const unsigned shift = bit % 64;
    // Shifted in two steps, so that a shift of 0 takes nothing from the
    // next word and no shift reaches 64.
    return word[0] >> shift | word[1] << 1 << (63 - shift);
  }

  // The marks of the 128 bytes from byte `at` of the text on.
  MarkBits from128(std::size_t at) const {
    const std::size_t bit = first_ + at;
    const std::uint64_t* const word = words_ + bit / 64;
    const unsigned shift = bit % 64;
    const std::uint64_t low = word[0] >> shift | word[1] << 1 << (63 - shift);
    const std::uint64_t high = word[1] >> shift | word[2] << 1 << (63 - shift);
    return MarkBits{high} << 64 | low;
  }

 private:
  static constexpr std::uint64_t kNone[3] = {};

  const std::uint64_t* words_ = kNone;
  std::size_t first_ = 0;
};

// The marks of a text are of three kinds: the line feeds, the double
// quotes, and the bytes chosen by the reader of the text, at most
// kMaxChosen of them, all marked in one set.
inline constexpr std::size_t kMarkKinds = 3;
inline constexpr std::size_t kMaxChosen = 4;

// The words of marks that a text of `size` bytes and its padding take, and
// the two more that ByteMarks may read.
constexpr std::size_t mark_words(std::size_t size) {
  return (size + kPadding) / 64 + 3;
}

// Marks the `windows` windows of 64 bytes from `text`, all of which may be
// read: bit i of word w of each kind is set where text[64 * w + i] is a
// line feed (in `feeds`), a double quote (in `quotes`), or one of the
// first `count` of `chosen` (in `marked`; at most kMaxChosen, none for 0).
// One pass over the text for all of them, 32 bytes to a comparison where
// the processor has AVX2 (kWidest), else 16 where it has SSE2 (and with
// k16Bytes: the fuzz targets compare the two), else 8.
enum class Vectors { kWidest, k16Bytes };
void mark_windows(const char* text, std::size_t windows, const char* chosen,
                  std::size_t count, std::uint64_t* feeds,
                  std::uint64_t* quotes, std::uint64_t* marked,
                  Vectors vectors = Vectors::kWidest);

// A padded text and the marks of its bytes: its line feeds, its double
// quotes and the bytes that its reader chose (LineReader), in that order.
// The marks of each kind lie in words of their own, `stride` words after
// those of the kind before.
class MarkedText {
 public:
  static constexpr std::size_t kLineFeed = 0, kQuote = 1, kChosen = 2;

  MarkedText() = default;
  MarkedText(PaddedText text, const std::uint64_t* words, std::size_t stride,
             std::size_t first)
      : text_(text), words_(words), stride_(stride), first_(first) {}

  PaddedText text() const { return text_; }
  operator PaddedText() const { return text_; }
  operator std::string_view() const { return text_; }
  const char* data() const { return text_.data(); }
  std::size_t size() const { return text_.size(); }

  // The marks of the `k`-th kind.
  ByteMarks marks(std::size_t k) const {
    return ByteMarks(words_ + k * stride_, first_);
  }
  // The marks of the double quotes.
  ByteMarks quotes() const { return marks(kQuote); }
  // The marks of the bytes that the reader chose.
  ByteMarks chosen() const { return marks(kChosen); }

  // The marks of the first 128 bytes of the text, none past its end.
  MarkBits head(ByteMarks marks) const {
    return marks.from128(0) & bits_below(size());
  }

  // The first byte at or after `from` that `marks` marks, or npos.
  std::size_t find(ByteMarks marks, std::size_t from) const {
    for (std::size_t at = from; at < size(); at += 64) {
      std::uint64_t bits = marks.from(at);
      if (size() - at < 64) bits &= (std::uint64_t{1} << (size() - at)) - 1;
      if (bits != 0) return at + lowest_set(bits);
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::uint64_t kNone[3] = {};

  PaddedText text_;
  const std::uint64_t* words_ = kNone;  // of an empty text: nothing marked
  std::size_t stride_ = 0;
  std::size_t first_ = 0;
};

}  // namespace frame
