// How the bytes of a text file become the text whose lines are read: a
// byte order mark at the very start says whether the file is UTF-8 or
// UTF-16; a file without one is read as its bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace frame {

enum class TextForm { kBytes, kUtf8, kUtf16Le, kUtf16Be };

struct ByteOrderMark {
  TextForm form;
  std::size_t size;  // the bytes of the mark, which are not text
};

// What the first bytes of a file mark: EF BB BF is UTF-8, FF FE UTF-16
// little endian and FE FF UTF-16 big endian; anything else is bytes with
// no mark. `start` must hold at least the first three bytes of the file,
// or the whole file when it is shorter.
ByteOrderMark byte_order_mark(std::string_view start);

// Turns UTF-16 into UTF-8 piece by piece, as a file is read block by
// block: a code unit or a surrogate pair cut at the end of one piece is
// completed by the next. Malformed UTF-16, a surrogate without its partner
// or an odd byte at the end, becomes U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  // The most bytes that decode() writes for `size` bytes of input, and
  // that finish() writes (size 0): three for every code unit and three for
  // a high surrogate left over from the piece before.
  static constexpr std::size_t max_output(std::size_t size) {
    return (size + 1) / 2 * 3 + 6;
  }

  // Decodes `size` bytes into `out`, which has room for max_output(size);
  // returns the end of what was written.
  char* decode(const char* in, std::size_t size, char* out);

  // At the end of the input: what was left over, a high surrogate or an
  // odd byte, becomes U+FFFD. Returns the end of what was written.
  char* finish(char* out);

 private:
  char* unit(unsigned u, char* out);

  bool big_endian_;
  bool odd_byte_pending_ = false;
  unsigned char odd_byte_ = 0;
  unsigned high_ = 0;  // a high surrogate waiting for its low one, or 0
};

}  // namespace frame
