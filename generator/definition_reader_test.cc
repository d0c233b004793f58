/*
 * Checks the rules by which definition lines become numbered quickchats. decimal_value is called
 * directly; the other tests run the whole generator on a short definition text and compare the
 * script's assignments, the F-key map's body or what the run printed. The expected strings
 * therefore also fix the output formats, such as the CR LF line ends. The index starts from 0 in
 * each run, so a case that needs another number sets it with its own "id=" or "fn=" line.
 */
#include "definition_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/generator_fixture.h"

namespace tolvane {
namespace {

using namespace std::string_literals;

// A sign must touch its digits, so "- 5" gives 0. Saturation goes by value and not by length: the
// long run of zeros before 12 never reaches the limit, while the long negative number stops at
// INT32_MIN. The literal with \xb9 is split because a hex escape would otherwise take in the 5
// after it.
TEST(DefinitionReader, DecimalValue) {
  struct Case {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"171\n", 171},
      {"  \t+42x", 42},
      {"-7", -7},
      {"", 0},
      {"x12", 0},
      {"- 5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", INT32_MIN},
      {"-99999999999999999999", INT32_MIN},
      {"00000000000000000000012", 12},
      {"\xb9"
       "5",
       0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
}

// What the definition lines make of the script's assignments and of the
// F-key map's body.
TEST(DefinitionReader, LineClasses) {
  // Two cases trace the order of the tests. In "fn=5 a=b fn=9 id=7 id=8" the first "fn=" is noted,
  // but "id=7" ends the scan, so h gets index 7, shown as 8 in the map. With "fn=321" and then
  // "id=171", both entries land on index 171, which shows the two notations naming one number.
  struct Case {
    const char* name;
    // A std::string and not a const char*, since one case holds a null byte; the s suffix on its
    // literals keeps what follows that byte.
    std::string definitions;
    std::string assignments;
    std::string fkeys;
  } cases[] = {
      {"three entries", "\"a\" \"A\"\n\"b\" \"B\"\n\"c\" \"C\"\n",
       "$qcT[0]=\"a\"; $qcW[0]=\"A\";\r\n$qcT[1]=\"b\"; $qcW[1]=\"B\";\r\n"
       "$qcT[2]=\"c\"; $qcW[2]=\"C\";\r\n",
       "1: a\r\n2: b\r\n3: c\r\n"},
      {"placeholder skips", "\"a\" \"A\"\n.\n\"c\" \"C\"\n",
       "$qcT[0]=\"a\"; $qcW[0]=\"A\";\r\n$qcT[2]=\"c\"; $qcW[2]=\"C\";\r\n",
       "1: a\r\n3: c\r\n"},
      {"fn= and id=", "fn=321\n\"x\" \"X\"\nid=171\n\"y\" \"Y\"\n",
       "$qcT[171]=\"x\"; $qcW[171]=\"X\";\r\n$qcT[171]=\"y\"; "
       "$qcW[171]=\"Y\";\r\n",
       "321: x\r\n321: y\r\n"},
      {"fn=10 is -1", "fn=10\n\"x\" \"X\"\nfn=11\n\"y\" \"Y\"\n",
       "$qcT[-1]=\"x\"; $qcW[-1]=\"X\";\r\n$qcT[0]=\"y\"; $qcW[0]=\"Y\";\r\n",
       "0: x\r\n1: y\r\n"},
      {"comment goes to the maps only", "// Greetings\r\n\"h\" \"H\"\n",
       "$qcT[0]=\"h\"; $qcW[0]=\"H\";\r\n", "// Greetings\r\n1: h\r\n"},
      {"comment holding id= sets the index", "// id=5\n\"h\" \"H\"\n",
       "$qcT[5]=\"h\"; $qcW[5]=\"H\";\r\n", "6: h\r\n"},
      {"entry holding fn= is an index line", "\"fn=2\" \"x\"\n\"h\" \"H\"\n",
       "$qcT[1]=\"h\"; $qcW[1]=\"H\";\r\n", "2: h\r\n"},
      {"id= wins over an earlier fn=", "fn=5 a=b fn=9 id=7 id=8\n\"h\" \"H\"\n",
       "$qcT[7]=\"h\"; $qcW[7]=\"H\";\r\n", "8: h\r\n"},
      {"the first of two fn=", "a=b fn=3 fn=9\n\"h\" \"H\"\n",
       "$qcT[2]=\"h\"; $qcW[2]=\"H\";\r\n", "3: h\r\n"},
      {"full stop with id=", ".id=7\n\"h\" \"H\"\n",
       "$qcT[7]=\"h\"; $qcW[7]=\"H\";\r\n", "8: h\r\n"},
      {"full stop with anything", ".\"a\" \"b\"\n\"h\" \"H\"\n",
       "$qcT[1]=\"h\"; $qcW[1]=\"H\";\r\n", "2: h\r\n"},
      {"blank lines", "\n \t\r\n\v\f\n\"h\" \"H\"\n",
       "$qcT[0]=\"h\"; $qcW[0]=\"H\";\r\n", "1: h\r\n"},
      {"say statement", "Say(\"Team\",2,\"Hello!\",\"hello\");\n",
       "$qcT[0]=\"Hello!\"; $qcW[0]=\"hello\";\r\n", "1: Hello!\r\n"},
      {"garbled takes no number", "\"a\" \"A\"\n\"bad\n\"c\" \"C\"\n",
       "$qcT[0]=\"a\"; $qcW[0]=\"A\";\r\n$qcT[1]=\"c\"; $qcW[1]=\"C\";\r\n",
       "1: a\r\n2: c\r\n"},
      {"id= past the range saturates",
       "id=99999999999\n\"h\" \"H\"\n\"i\" \"I\"\n",
       "$qcT[2147483647]=\"h\"; $qcW[2147483647]=\"H\";\r\n"
       "$qcT[-2147483648]=\"i\"; $qcW[-2147483648]=\"I\";\r\n",
       "4499884782: h\r\n-447-7-6-6-2-5-6-1: i\r\n"},
      {"every byte is ordinary", "\"\0\xff\r\" \"\xe9\"\n"s,
       "$qcT[0]=\"\0\xff\r\"; $qcW[0]=\"\xe9\";\r\n"s, "1: \0\xff\r\r\n"s},
      // A line of 2046 bytes and its line feed arrive as a piece and a
      // blank line: the piece's last byte is W's closing quote.
      {"a piece that ends in its closing quote",
       "\"T\" \"" + std::string(2040, 'w') + "\"\n",
       "$qcT[0]=\"T\"; $qcW[0]=\"" + std::string(2040, 'w') + "\";\r\n",
       "1: T\r\n"},
      {"no entries", "", "", ""},
  };
  for (const Case& c : cases) {
    auto fixture = generator_fixture();
    const auto result = fixture.run(c.definitions);
    // Status 0 is expected even of the case with a garbled line: the reader reports such a line
    // and goes on.
    EXPECT_EQ(result.outcome.status, 0) << c.name;
    EXPECT_EQ(assignments(fixture), c.assignments) << c.name;
    EXPECT_EQ(fkeys_body(fixture), c.fkeys) << c.name;
  }
}

// The reader looks for '/' in the first byte only, so an indented comment falls through to the
// entry rule and, having no quotes, is garbled. Each expected message ends in two line feeds, the
// line's own and one more after it.
TEST(DefinitionReader, GarbledLinesAreReportedAsRead) {
  struct Case {
    std::string line;
    std::string err;
  } cases[] = {
      {"\"only\" \"three\n", "Skipped garble: \"only\" \"three\n\n"},
      {"  // indented comment\n", "Skipped garble:   // indented comment\n\n"},
      // The scan starts at Say, in W.
      {"\"Hi\" \"Say it\"\n", "Skipped garble: \"Hi\" \"Say it\"\n\n"},
      // A Say statement needs three strings.
      {"Say(\"a\",\"b\");\n", "Skipped garble: Say(\"a\",\"b\");\n\n"},
      // The last line is given its terminator.
      {"\"no terminator\" \"x", "Skipped garble: \"no terminator\" \"x\n\n"},
  };
  for (const Case& c : cases) {
    auto fixture = generator_fixture();
    // The good entry in front shows that a garbled line costs only itself: index 0 is still
    // written and counted.
    const auto result = fixture.run("\"a\" \"A\"\n" + c.line);
    EXPECT_EQ(result.err, c.err) << c.line;
    EXPECT_TRUE(result.outcome.garbled);
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_EQ(assignments(fixture), "$qcT[0]=\"a\"; $qcW[0]=\"A\";\r\n");
    // The line feed before the 1 keeps a count such as 11 from matching.
    EXPECT_NE(result.out.find("\n1 quickchats.\n"), std::string::npos);
  }
}

// "id=" saturates but advancing wraps. The placeholder takes 2147483647 to -2147483648 by adding
// in unsigned arithmetic, as signed overflow would be undefined.
TEST(DefinitionReader, IndexWrapsWithoutOverflow) {
  auto fixture = generator_fixture();
  fixture.run("id=2147483647\n.\n\"h\" \"H\"\n");
  EXPECT_EQ(assignments(fixture),
            "$qcT[-2147483648]=\"h\"; $qcW[-2147483648]=\"H\";\r\n");
}

// The echo quotes T but not W, leaves out comment lines, and shows a Say statement without its
// first string, here "x".
TEST(DefinitionReader, VerboseEchoesEntries) {
  auto fixture = generator_fixture();
  const auto result = fixture.run(
      "// c\n\"T 1\" \"W 1\"\nSay(\"x\",1,\"T2\",\"W2\")\n", {"-v"});
  // The whole output is compared, which also fixes the order: header, entries, then the summary.
  EXPECT_EQ(result.out,
            "Header Config:\n// header\nQuickchats:\n\"T 1\" W 1\n\"T2\" W2\n"
            "Created " +
                test_support::native_path("scripts\\quickchat.cs") +
                ", MapFKeys.txt, MapNumpad.txt.\n2 quickchats.\n");
}

}  // namespace
}  // namespace tolvane
