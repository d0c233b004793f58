#include "html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

// Every byte value at every place of texts up to three words long, so that
// each way of gathering the bytes into words is met: only '<', '>' and '&'
// count, wherever they are.
TEST(HtmlText, HoldsMarkupFindsExactlyTheThreeBytesAnywhere) {
  for (std::size_t size = 0; size <= 24; ++size) {
    const std::string plain(size, 'a');
    EXPECT_FALSE(holds_markup(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = plain;
        text[at] = static_cast<char>(byte);
        ASSERT_EQ(holds_markup(text), is_markup(text[at]))
            << "byte " << byte << " at " << at << " of " << size;
      }
    }
  }
}

// Neighbours of a markup byte, which a borrow between bytes could mistake
// for one, and text of all 255 other byte values.
TEST(HtmlText, HoldsMarkupIsNotFooledByNeighbouringBytes) {
  for (const char* text : {"%%%%%%%%'''''''';;;;;;;;====????", "\x01\x01\x01",
                           "\x80\x80\x80\x80\x80\x80\x80\x80\x80", "\xff\xfe"})
    EXPECT_FALSE(holds_markup(text)) << text;
  std::string others;
  for (int byte = 0; byte < 256; ++byte)
    if (!is_markup(static_cast<char>(byte))) others += static_cast<char>(byte);
  EXPECT_FALSE(holds_markup(others));
  EXPECT_TRUE(holds_markup(others + "&"));
  EXPECT_TRUE(holds_markup("<" + others));
}

TEST(HtmlText, EscapeMarkupReplacesEachMarkupByteByItsEntity) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<grin> Nice try", "&lt;grin&gt; Nice try"},
      {"&amp;", "&amp;amp;"},
      {"<<>>&&", "&lt;&lt;&gt;&gt;&amp;&amp;"},
      {"<!-- x", "&lt;!-- x"},
  };
  for (const auto& c : cases) {
    std::string out;
    escape_markup(c.text, [&out](std::string_view piece) { out += piece; });
    EXPECT_EQ(out, c.escaped) << c.text;
  }
}

}  // namespace
}  // namespace tolvane
