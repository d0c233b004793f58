#include "quoted_pair.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
