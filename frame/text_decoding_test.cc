#include "text_decoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using frame::TextForm;
using frame::Utf16Decoder;

// Decodes `bytes` in pieces cut at `cuts`, as blocks of a file arrive.
// Each piece goes into a buffer of exactly max_output() bytes on the heap,
// so that the sanitizers catch a decoder that writes beyond its bound.
std::string decode(const std::string& bytes, bool big_endian,
                   const std::vector<std::size_t>& cuts = {}) {
  Utf16Decoder decoder(big_endian);
  std::string text;
  std::size_t at = 0;
  auto piece = [&](std::size_t size) {
    std::unique_ptr<char[]> out(new char[Utf16Decoder::max_output(size)]);
    text.append(out.get(), decoder.decode(bytes.data() + at, size, out.get()));
    at += size;
  };
  for (std::size_t cut : cuts) piece(cut - at);
  piece(bytes.size() - at);
  std::unique_ptr<char[]> rest(new char[Utf16Decoder::max_output(0)]);
  text.append(rest.get(), decoder.finish(rest.get()));
  return text;
}

// UTF-16 little endian units as bytes.
std::string le(std::initializer_list<unsigned> units) {
  std::string bytes;
  for (unsigned u : units)
    bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return bytes;
}

std::string swapped(std::string bytes) {
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(TextDecoding, ByteOrderMarks) {
  struct Case {
    std::string start;
    TextForm form;
    std::size_t size;
  } cases[] = {
      {"\xEF\xBB\xBF// Greetings", TextForm::kUtf8, 3},
      {"\xEF\xBB\xBF", TextForm::kUtf8, 3},
      {"\xFF\xFE/\0", TextForm::kUtf16Le, 2},
      {"\xFE\xFF\0/"s, TextForm::kUtf16Be, 2},
      {"\xFF\xFE", TextForm::kUtf16Le, 2},
      // No mark: bytes, however they begin.
      {"", TextForm::kBytes, 0},
      {"\xEF\xBB", TextForm::kBytes, 0},
      {"\xEF\xBB\xBE", TextForm::kBytes, 0},
      {"\xFF", TextForm::kBytes, 0},
      {"\xFE\xFE", TextForm::kBytes, 0},
      {" \xEF\xBB\xBF", TextForm::kBytes, 0},
  };
  for (const Case& c : cases) {
    const frame::ByteOrderMark mark = frame::byte_order_mark(c.start);
    EXPECT_EQ(mark.form, c.form) << c.start;
    EXPECT_EQ(mark.size, c.size) << c.start;
  }
}

TEST(TextDecoding, Utf16BecomesUtf8AndMalformedUnitsBecomeReplacements) {
  struct Case {
    const char* what;
    std::string utf16le;
    std::string utf8;
  } cases[] = {
      {"ascii, NUL and CR LF", le({'a', 0, '\r', '\n'}), "a\0\r\n"s},
      {"two and three bytes", le({0xE9, 0x41A, 0x6E38}),
       "\xC3\xA9\xD0\x9A\xE6\xB8\xB8"},
      {"a surrogate pair", le({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"the highest pair", le({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      {"a mark inside stays", le({0xFEFF}), "\xEF\xBB\xBF"},
      {"a lone low surrogate", le({'a', 0xDC00, 'b'}), "a" + kFFFD + "b"},
      {"a high one without its low", le({0xD800, 'b'}), kFFFD + "b"},
      {"two highs, then a low", le({0xD800, 0xD801, 0xDC00}),
       kFFFD + "\xF0\x90\x90\x80"},
      {"a high one at the end", le({'a', 0xDBFF}), "a" + kFFFD},
      {"an odd byte at the end", le({'a'}) + "b", "a" + kFFFD},
      {"a high one and an odd byte", le({0xD800}) + "b", kFFFD + kFFFD},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.utf16le, false), c.utf8) << c.what;
    if (c.utf16le.size() % 2 == 0) {
      EXPECT_EQ(decode(swapped(c.utf16le), true), c.utf8)
          << c.what << ", big endian";
    }
  }
}

// In either byte order: a piece may end inside a unit, whose first byte
// then waits for the next piece, or inside a surrogate pair.
TEST(TextDecoding, PiecesCutAnywhereDecodeLikeTheWhole) {
  const std::string bytes =
      le({'x', 0xD83D, 0xDE00, 0x41A, 0xDC00, 0xD800, 'y', 0xE9, 0x6E38});
  const std::string whole = decode(bytes, false);
  for (const bool big_endian : {false, true}) {
    const std::string form = big_endian ? swapped(bytes) : bytes;
    ASSERT_EQ(decode(form, big_endian), whole);
    for (std::size_t first = 0; first <= form.size(); ++first)
      for (std::size_t second = first; second <= form.size(); ++second)
        EXPECT_EQ(decode(form, big_endian, {first, second}), whole)
            << first << ' ' << second << (big_endian ? " big" : " little");
  }
}

TEST(TextDecoding, TheWorstCaseFitsItsBound) {
  // A high surrogate left from the piece before, then units that each
  // become three bytes, and leftovers at the end: the most output there is.
  const std::string bytes = le({0xD800, 0x800, 0xDC00, 0xFFFF, 0xD800}) + "x";
  EXPECT_EQ(decode(bytes, false, {2}),
            kFFFD + "\xE0\xA0\x80" + kFFFD + "\xEF\xBF\xBF" + kFFFD + kFFFD);
}

}  // namespace
