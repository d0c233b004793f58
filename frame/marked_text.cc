/*
 * Turns text into bit masks, one bit per byte in words of 64, for line feeds, double quotes and a
 * small set of chosen bytes. The entry point turns the run-time count of chosen bytes into a
 * compile-time index sequence, then picks the AVX2 loop or the baseline one. Both loops fill the
 * caller's arrays with the same bits and keep no state between calls.
 */
#include "marked_text.h"

#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The AVX2 loop relies on GNU function attributes and a CPU check, so it can be built in without
// compiling the whole program for AVX2.
#define FRAME_MARKS_AVX2 1
#endif

namespace frame {

namespace {

#if defined(__SSE2__)
// The marks of the 64 bytes of `v` that are one of `sought`.
template <typename... Sought>
[[gnu::always_inline]] inline std::uint64_t bits_of(const __m128i (&v)[4],
                                                    Sought... sought) {
  const auto mask = [&](int i) {
    return std::uint64_t{
        static_cast<unsigned>(_mm_movemask_epi8(matches(v[i], sought...)))};
  };
  // Each mask holds 16 bits, so byte 37 of the window is bit 5 of mask(2) and lands at bit 32 + 5
  // = 37.
  return mask(0) | mask(1) << 16 | mask(2) << 32 | mask(3) << 48;
}
#endif

// The loop for `Count` chosen bytes, written out, so that the compiler
// keeps every byte sought and the window's bytes in registers.
template <std::size_t... K>
void mark_windows_of(const char* text, std::size_t windows, const char* chosen,
                     std::uint64_t* feeds, std::uint64_t* quotes,
                     std::uint64_t* marked, std::index_sequence<K...>) {
#if defined(__SSE2__)
  // The leading line feed keeps the array from being empty when no byte is chosen, hence K + 1
  // below. A local copy also spares reloading `chosen` after each store, which a char pointer
  // might alias.
  const char sought[] = {'\n', chosen[K]...};
  for (std::size_t w = 0; w < windows; ++w) {
    const char* const at = text + 64 * w;
    const __m128i v[4] = {
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 48))};
    feeds[w] = bits_of(v, '\n');
    quotes[w] = bits_of(v, '"');
    // With nothing chosen, `marked` is not written at all: its words keep what the caller put
    // there, zeros in the LineReader.
    if constexpr (sizeof...(K) != 0) marked[w] = bits_of(v, sought[K + 1]...);
  }
#else
  const char sought[] = {'\n', chosen[K]...};
  for (std::size_t w = 0; w < windows; ++w) {
    const char* const at = text + 64 * w;
    feeds[w] = byte_bits_in_words(at, '\n');
    quotes[w] = byte_bits_in_words(at, '"');
    if constexpr (sizeof...(K) != 0)
      marked[w] = byte_bits_in_words(at, sought[K + 1]...);
  }
#endif
}

#if defined(FRAME_MARKS_AVX2)
// The marks of the 64 bytes of which `low` and `high` are the comparisons.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t
bits_of_avx2(__m256i low, __m256i high) {
  // The mask comes back as a signed int. Without the cast to 32 unsigned bits, a match in byte 31
  // would extend its sign over bits 32 to 63.
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
             << 32;
}

// The same 32 bytes to a comparison, on processors that have AVX2 (most
// since 2013), chosen when the program runs: half the instructions of the
// loop above, which is the one pass over every byte read.
template <std::size_t... K>
__attribute__((target("avx2"))) void mark_windows_avx2(
    const char* text, std::size_t windows, const char* chosen,
    std::uint64_t* feeds, std::uint64_t* quotes, std::uint64_t* marked,
    std::index_sequence<K...>) {
  const __m256i feed = _mm256_set1_epi8('\n'), quote = _mm256_set1_epi8('"');
  const __m256i sought[] = {feed, _mm256_set1_epi8(chosen[K])...};
  for (std::size_t w = 0; w < windows; ++w) {
    const char* const at = text + 64 * w;
    const __m256i low =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    feeds[w] = bits_of_avx2(_mm256_cmpeq_epi8(low, feed),
                            _mm256_cmpeq_epi8(high, feed));
    quotes[w] = bits_of_avx2(_mm256_cmpeq_epi8(low, quote),
                             _mm256_cmpeq_epi8(high, quote));
    if constexpr (sizeof...(K) != 0) {
      __m256i in_low = _mm256_setzero_si256(), in_high = _mm256_setzero_si256();
      ((in_low = _mm256_or_si256(in_low, _mm256_cmpeq_epi8(low, sought[K + 1])),
        in_high =
            _mm256_or_si256(in_high, _mm256_cmpeq_epi8(high, sought[K + 1]))),
       ...);
      marked[w] = bits_of_avx2(in_low, in_high);
    }
  }
}

bool has_avx2() {
  // The processor is asked once, on the first call.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

// Windows are read whole: a text of 70 bytes takes two, and bits 6 to 63 of the second word
// describe bytes past its end, which the caller must mask off or ignore.
void mark_windows(const char* text, std::size_t windows, const char* chosen,
                  std::size_t count, std::uint64_t* feeds,
                  std::uint64_t* quotes, std::uint64_t* marked,
                  Vectors vectors) {
  const auto with = [&](auto k) {
#if defined(FRAME_MARKS_AVX2)
    // The check must come before the call, as AVX2 instructions fault on a processor that lacks
    // them.
    if (vectors == Vectors::kWidest && has_avx2())
      return mark_windows_avx2(text, windows, chosen, feeds, quotes, marked, k);
#endif
    mark_windows_of(text, windows, chosen, feeds, quotes, marked, k);
  };
  switch (count) {
    case 0:
      return with(std::make_index_sequence<0>());
    case 1:
      return with(std::make_index_sequence<1>());
    case 2:
      return with(std::make_index_sequence<2>());
    case 3:
      return with(std::make_index_sequence<3>());
    default:
      // Any count above 3 lands here and reads kMaxChosen bytes of `chosen`.
      return with(std::make_index_sequence<kMaxChosen>());
  }
}

}  // namespace frame
