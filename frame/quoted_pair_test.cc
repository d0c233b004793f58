#include "quoted_pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "padded_text.h"

namespace {

using namespace std::string_literals;

TEST(QuotedPair, Extracts) {
  struct Case {
    std::string line;
    std::size_t start;
    int skip;
    std::string t, w;
  } cases[] = {
      {"\"Hi\" \"hello there\"\n", 0, 0, "Hi", "hello there"},
      {"Say(\"Team\",2,\"Hello!\",\"hello\");\n", 0, 1, "Hello!", "hello"},
      {"\"\"\"\"\n", 0, 0, "", ""},
      {"\"a\\\" \"b\\\"\n", 0, 0, "a\\", "b\\"},
      {"x\"T\"junk\"W\"\"more\"\n", 0, 0, "T", "W"},
      {"\"no\" Say(\"E\",1,\"T\",\"W\")\n", 5, 1, "T", "W"},
      {"\"a\0b\" \"\xff\r\"\n"s, 0, 0, "a\0b"s, "\xff\r"},
  };
  for (const Case& c : cases) {
    const auto pair = frame::extract_pair(c.line, c.start, c.skip);
    ASSERT_TRUE(pair) << c.line;
    EXPECT_EQ(pair->t, c.t) << c.line;
    EXPECT_EQ(pair->w, c.w) << c.line;
  }
}

TEST(QuotedPair, TooFewQuotesIsGarbledAndLeavesTheLineAlone) {
  struct Case {
    std::string line;
    int skip;
  } cases[] = {
      {"\"a\" \"b\n", 0},        {"\"a\"\n", 0},
      {"no quotes\n", 0},        {"", 0},
      {"Say(\"a\",\"b\")\n", 1}, {"Say(\"a\",\"b\",\"c\n", 1},
  };
  for (const Case& c : cases) {
    const std::string before = c.line;
    EXPECT_FALSE(frame::extract_pair(c.line, 0, c.skip)) << c.line;
    EXPECT_EQ(c.line, before);
  }
}

TEST(QuotedPair, StartBeyondTheLineIsGarbled) {
  EXPECT_FALSE(frame::extract_pair("\"a\"\"b\"", 7, 0));
}

// A padded line is searched 64 bytes at a time: it must find what the
// plain search finds, with quotes at the edges of those steps, in lines of
// several steps, and none of those in the padding past the line's end.
TEST(QuotedPair, PaddedLinesGiveWhatThePlainSearchGives) {
  const std::string x(200, 'x');
  std::vector<std::string> lines = {
      "\"Hi\" \"hello there\"\n",
      "Say(\"Team\",2,\"Hello!\",\"hello\");\n",
      "\"a\" \"b\n",
      "no quotes\n",
      "\"\"\"\"",
      "\"" + x.substr(0, 62) + "\"\"" + x + "\"\n",
      "\"" + x.substr(0, 63) + "\"" + x.substr(0, 63) + "\"\"\n",
      x + "\"" + x + "\"\"" + x.substr(0, 20) + "\"" + x,
      "\"T\"" + x + "\"W\"" + x + "\"more\""};
  for (std::size_t size = 60; size <= 68; ++size)
    lines.push_back("\"" + x.substr(0, size - 4) + "\"\"\"");
  for (const std::string& line : lines) {
    const std::string padded = line + std::string(frame::kPadding, '"');
    const std::string_view view(padded.data(), line.size());
    for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
      for (int skip = 0; skip <= 1; ++skip) {
        const auto plain = frame::extract_pair(view, start, skip);
        const auto fast = frame::extract_pair(view, start, skip, true);
        ASSERT_EQ(fast.has_value(), plain.has_value()) << line;
        if (!plain) continue;
        EXPECT_EQ(fast->t.data(), plain->t.data()) << line;
        EXPECT_EQ(fast->t.size(), plain->t.size()) << line;
        EXPECT_EQ(fast->w.data(), plain->w.data()) << line;
        EXPECT_EQ(fast->w.size(), plain->w.size()) << line;
      }
    }
  }
}

}  // namespace
