/*
 * Checks parse_command_line with two tables, one of argument lists that must give settings and one
 * of lists that must give nothing. "T" fills the place of the invocation path, which the parser
 * skips.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Args = std::vector<std::string>;

// Options may repeat and come in either order. Parsing stops at the file, so a "-bogus" after it
// is never judged.
TEST(CommandLine, Accepted) {
  struct Case {
    Args args;
    bool verbose, html;
    const char* definition;
  } cases[] = {
      {{"T", "defs.txt"}, false, false, "defs.txt"},
      {{"T", "-v", "defs.txt"}, true, false, "defs.txt"},
      {{"T", "-html", "-v", "d"}, true, true, "d"},
      {{"T", "-v", "-html", "-v", "-html", "d"}, true, true, "d"},
      {{"T", "defs.txt", "-v"}, false, false, "defs.txt"},
      {{"T", "defs.txt", "-bogus"}, false, false, "defs.txt"},
      {{"T", "/?"}, false, false, "/?"},
      {{"T", ""}, false, false, ""},
  };
  for (const Case& c : cases) {
    const auto settings = parse_command_line(c.args);
    ASSERT_TRUE(settings) << c.definition;
    EXPECT_EQ(settings->verbose, c.verbose) << c.definition;
    EXPECT_EQ(settings->html, c.html) << c.definition;
    EXPECT_EQ(settings->definition, c.definition);
    EXPECT_STREQ(settings->extension(), c.html ? "html" : "txt");
  }
}

// Options match whole and by case, and a lone "-" counts as an unknown option.
TEST(CommandLine, Refused) {
  const Args cases[] = {
      {},
      {"T"},
      {"T", "-v"},
      {"T", "-v", "-html"},
      {"T", "-V"},
      {"T", "-htm"},
      {"T", "-x", "d"},
      {"T", "-?"},
      {"T", "-"},
      {"T", "-v", "-HTML", "d"},
  };
  for (const Args& args : cases) EXPECT_FALSE(parse_command_line(args));
}

}  // namespace
}  // namespace tolvane
