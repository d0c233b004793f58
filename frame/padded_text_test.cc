#include "padded_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace std::string_literals;

// One bit for each of the 64 bytes from `at` that is `a` or `b`, a byte at
// a time.
std::uint64_t model_bits(const char* at, char a, char b) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 64; ++i)
    if (at[i] == a || at[i] == b) bits |= std::uint64_t{1} << i;
  return bits;
}

// Both ways of finding bytes, at every place of a 64-byte window and for
// bytes that differ from the sought ones in a single bit, the top bit among
// them, or that follow one: a carry or borrow between the bytes of a word
// would mistake them.
TEST(PaddedText, ByteBitsMarkExactlyTheBytesSought) {
  const std::string tricky = "\"#!\xa2\x00\x80\xff\x01<=>\xbc\x7f"s;
  for (char sought : {'"', '=', '\0', '\xff'}) {
    for (std::size_t at = 0; at < 64; ++at) {
      for (char byte : tricky) {
        std::string window(64, '"' ^ 1);
        window[at] = byte;
        window[(at + 1) % 64] = sought;
        window[(at + 7) % 64] = static_cast<char>(sought ^ 0x80);
        const std::uint64_t model = model_bits(window.data(), sought, '>');
        ASSERT_EQ(frame::byte_bits(window.data(), sought, '>'), model)
            << int(sought) << " " << at << " " << int(byte);
        ASSERT_EQ(frame::byte_bits_in_words(window.data(), sought, '>'), model)
            << int(sought) << " " << at << " " << int(byte);
      }
    }
  }
}

// A copy is exactly the text, whatever its length, and ends where it says.
TEST(PaddedText, CopyPaddedCopiesTheTextWhole) {
  std::string source;
  for (int i = 0; i < 200 + 64; ++i) source += static_cast<char>('A' + i % 26);
  for (std::size_t size = 0; size <= 200; ++size) {
    std::string room(size + frame::kPadding, '.');
    char* end = frame::copy_padded(
        room.data(), frame::PaddedText(std::string_view(source.data(), size)));
    ASSERT_EQ(end, room.data() + size);
    ASSERT_EQ(room.substr(0, size), source.substr(0, size)) << size;
  }
}

}  // namespace
