/*
 * Recognizes a byte order mark and turns UTF-16 into UTF-8, carrying at most one high surrogate
 * and one odd byte from call to call. decode() joins bytes into code units, unit() joins
 * surrogates into code points, and put_utf8() writes them, each handing on the advanced output
 * pointer. Nothing here checks the room left, so the caller's buffer must follow max_output(), and
 * without finish() a cut-off tail would be lost.
 */
#include "text_decoding.h"

namespace frame {

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool is_high(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// For example, 0x41A takes two bytes: 0xC0 | 0x10 is D0 and 0x80 | 0x1A is 9A.
char* put_utf8(unsigned c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | c >> 6);
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | c >> 12);
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | c >> 18);
    *out++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

ByteOrderMark byte_order_mark(std::string_view start) {
  // substr() clamps to the length, so a shorter or empty start just compares unequal.
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return {TextForm::kUtf8, 3};
  if (start.substr(0, 2) == "\xFF\xFE") return {TextForm::kUtf16Le, 2};
  if (start.substr(0, 2) == "\xFE\xFF") return {TextForm::kUtf16Be, 2};
  return {TextForm::kBytes, 0};
}

// One code unit: a surrogate is held until its partner comes, and one
// that has none becomes U+FFFD.
char* Utf16Decoder::unit(unsigned u, char* out) {
  if (high_ != 0) {
    if (is_low(u)) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const unsigned c = 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00);
      high_ = 0;
      return put_utf8(c, out);
    }
    // Only the held surrogate is replaced; `u` is still handled below, so D800 D801 DC00 becomes
    // U+FFFD and then U+10401 less one, U+10400.
    high_ = 0;
    out = put_utf8(kReplacement, out);
  }
  if (is_high(u)) {
    high_ = u;
    return out;
  }
  return put_utf8(is_low(u) ? kReplacement : u, out);
}

char* Utf16Decoder::decode(const char* in, std::size_t size, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* const end = bytes + size;
  // An empty piece leaves the odd byte waiting.
  if (odd_byte_pending_ && bytes != end) {
    const unsigned char pair[2] = {odd_byte_, *bytes++};
    odd_byte_pending_ = false;
    const unsigned high = big_endian_ ? pair[0] : pair[1];
    const unsigned low = big_endian_ ? pair[1] : pair[0];
    out = unit(high << 8 | low, out);
  }
  const int first = big_endian_ ? 8 : 0, second = big_endian_ ? 0 : 8;
  for (; end - bytes >= 2; bytes += 2)
    out = unit(static_cast<unsigned>(bytes[0] << first | bytes[1] << second),
               out);
  if (bytes != end) {
    odd_byte_ = *bytes;
    odd_byte_pending_ = true;
  }
  return out;
}

char* Utf16Decoder::finish(char* out) {
  // Both leftovers can be there at once, which makes six bytes, just what max_output(0) allows.
  if (high_ != 0) {
    high_ = 0;
    out = put_utf8(kReplacement, out);
  }
  if (odd_byte_pending_) {
    odd_byte_pending_ = false;
    out = put_utf8(kReplacement, out);
  }
  return out;
}

}  // namespace frame
