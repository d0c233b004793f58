/*
 * Checks frame::extract_pair(), which finds two neighbouring quoted strings, t and w, in a line,
 * from a start position on and after a number of quoted strings to skip. Fixed cases pin down the
 * text it finds and the lines it turns down, and the last test compares it with quotes_from(), a
 * plain byte loop. The pair points into the Padded buffer that holds the line, so that buffer has
 * to outlive it.
 */
#include "quoted_pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

using namespace std::string_literals;

// A backslash does not escape a quote, and a NUL byte does not end the line. With start 5 and skip
// 1, the sixth case begins at Say, passes "E" and gives T and W.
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
    const test_support::Padded line(c.line);
    const auto pair = frame::extract_pair(line, c.start, c.skip);
    ASSERT_TRUE(pair) << c.line;
    EXPECT_EQ(std::string_view(pair->t), c.t) << c.line;
    EXPECT_EQ(std::string_view(pair->w), c.w) << c.line;
  }
}

// A pair needs 2 * skip + 4 quotes: with skip 1 that is six, so the last two cases, with four and
// five, give nothing.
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
    const test_support::Padded line(c.line);
    EXPECT_FALSE(frame::extract_pair(line, 0, c.skip)) << c.line;
    EXPECT_EQ(std::string_view(line.text()), c.line);
  }
}

// The line has 6 bytes, so 6 is just behind its last one; quotes in the padding must not count.
TEST(QuotedPair, StartBeyondTheLineIsGarbled) {
  EXPECT_FALSE(frame::extract_pair(test_support::Padded("\"a\"\"b\""), 6, 0));
  EXPECT_FALSE(frame::extract_pair(test_support::Padded("\"a\"\"b\""), 7, 0));
}

// The positions of the quotes in `line` from `start` on, a byte at a time.
std::vector<std::size_t> quotes_from(std::string_view line, std::size_t start) {
  std::vector<std::size_t> at;
  for (std::size_t i = start; i < line.size(); ++i)
    if (line[i] == '"') at.push_back(i);
  return at;
}

// The line is searched 64 bytes at a time: it must find the quotes that a
// count of them finds, with quotes at the edges of those steps, in lines
// of several steps, and none of those in the padding, which is all quotes.
TEST(QuotedPair, SearchInStepsFindsTheQuotesThatACountFinds) {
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
  // The last three quotes move across the first edge: they are at 57 to 59 for size 60 and at 63
  // to 65 for size 66.
  for (std::size_t size = 60; size <= 68; ++size)
    lines.push_back("\"" + x.substr(0, size - 4) + "\"\"\"");
  for (const std::string& text : lines) {
    const test_support::Padded line(text);
    // Starting at 1 leaves out a quote at 0, so that closing quotes become opening ones.
    for (std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
      for (int skip = 0; skip <= 1; ++skip) {
        const auto pair = frame::extract_pair(line, start, skip);
        const std::vector<std::size_t> q = quotes_from(text, start);
        // Each skipped string uses up two quotes. In the first line they are at 0, 3, 5 and 17, so
        // with start 0 and skip 0, t is 2 bytes from 1 and w is 11 bytes from 6.
        const std::size_t first = 2 * static_cast<std::size_t>(skip);
        ASSERT_EQ(pair.has_value(), q.size() >= first + 4) << text;
        if (!pair) continue;
        // Comparing addresses, not only text, shows that the views lie in the line itself.
        const char* const at = line.text().data();
        EXPECT_EQ(pair->t.data(), at + q[first] + 1) << text;
        EXPECT_EQ(pair->t.size(), q[first + 1] - q[first] - 1) << text;
        EXPECT_EQ(pair->w.data(), at + q[first + 2] + 1) << text;
        EXPECT_EQ(pair->w.size(), q[first + 3] - q[first + 2] - 1) << text;
      }
    }
  }
}

}  // namespace
