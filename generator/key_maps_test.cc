#include "key_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "html_text.h"
#include "testing/generator_fixture.h"

namespace tolvane {
namespace {

const char* const kDefinitions =
    "// Greetings\n"
    "id=171\n"
    "\"Hello\" \"hello all\"\n"
    "\"<b>&amp;\" \"x\"\n"
    "// Taunts <fun> & more\n";

TEST(KeyMaps, PlainText) {
  auto fixture = generator_fixture();
  ASSERT_EQ(fixture.run(kDefinitions).outcome.status, 0);
  const std::string from =
      test_support::generated_from(fixture.input(), "Tolvane v3");
  EXPECT_EQ(fixture.tool_file("MapFKeys.txt"),
            from +
                "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n"
                "// Greetings\r\n321: Hello\r\n322: <b>&amp;\r\n"
                "// Taunts <fun> & more\r\n");
  EXPECT_EQ(fixture.tool_file("MapNumpad.txt"),
            from +
                "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n"
                "// Greetings\r\n171: Hello\r\n172: <b>&amp;\r\n"
                "// Taunts <fun> & more\r\n");
  EXPECT_FALSE(test_support::file_exists(fixture.host.tool("MapFKeys.html")));
}

const char* const kColumns =
    "<MULTICOL COLS=5 STYLE=\"display:block;columns:5;"
    "overflow-wrap:break-word\">\r\n<FONT SIZE=-2>\r\n";

// In HTML, markup in T strings and headings is written as entities, so that
// the page shows them as they are written.
TEST(KeyMaps, Html) {
  auto fixture = generator_fixture();
  const auto result = fixture.run(kDefinitions, {"-html"});
  ASSERT_EQ(result.outcome.status, 0);
  const std::string from =
      "<HTML><BODY>\r\n" +
      test_support::generated_from(fixture.input(), "Tolvane v3");
  const std::string last =
      "<BR>// Taunts &lt;fun&gt; &amp; more\r\n"
      "</FONT></MULTICOL></BODY></HTML>\r\n";
  EXPECT_EQ(fixture.tool_file("MapFKeys.html"),
            from + "<BR>// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n" +
                kColumns +
                "<BR>// Greetings\r\n<BR>321: Hello\r\n"
                "<BR>322: &lt;b&gt;&amp;amp;\r\n" +
                last);
  EXPECT_EQ(
      fixture.tool_file("MapNumpad.html"),
      from +
          "<BR>// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n" +
          kColumns +
          "<BR>// Greetings\r\n<BR>171: Hello\r\n"
          "<BR>172: &lt;b&gt;&amp;amp;\r\n" +
          last);
  EXPECT_NE(result.out.find("MapFKeys.html, MapNumpad.html."),
            std::string::npos);
  // The script and the verbose echo keep T as it is.
  EXPECT_NE(
      fixture.scripts_file("quickchat.cs").find("$qcT[172]=\"<b>&amp;\";"),
      std::string::npos);
}

// Markup anywhere in a T string or heading, several times or alone, and
// bytes of 128 or more, which pass unchanged.
TEST(KeyMaps, HtmlEscapesEveryMarkupByte) {
  const struct {
    const char* line;
    const char* fkeys;  // the F-key map's line for it, without <BR>
  } cases[] = {
      {"\"<\" \"w\"", "1: &lt;"},
      {"\"a>b>c\" \"w\"", "1: a&gt;b&gt;c"},
      {"\"<script>alert(1)</script>\" \"w\"",
       "1: &lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"</FONT></MULTICOL>\" \"w\"", "1: &lt;/FONT&gt;&lt;/MULTICOL&gt;"},
      {"\"caf\xc3\xa9 & \xe8 <!--\" \"w\"",
       "1: caf\xc3\xa9 &amp; \xe8 &lt;!--"},
      {"Say(\"Team\",1,\"AFK <brb>\",\"w\");", "1: AFK &lt;brb&gt;"},
      {"//<!--\rx", "//&lt;!--\rx"},
  };
  for (const auto& c : cases) {
    auto fixture = generator_fixture();
    ASSERT_EQ(fixture.run(std::string(c.line) + "\n", {"-html"}).outcome.status,
              0);
    const std::string map = fixture.tool_file("MapFKeys.html");
    const std::size_t body = map.find(kColumns) + std::string(kColumns).size();
    EXPECT_EQ(map.substr(body, map.find("</FONT>") - body),
              "<BR>" + std::string(c.fkeys) + "\r\n")
        << c.line;
  }
}

// The definition file's name in the first line is shown as written too,
// in the HTML maps alone; Windows names hold no angle brackets.
TEST(KeyMaps, HtmlShowsTheDefinitionFileNameAsWritten) {
#ifdef _WIN32
  const char* const name = "Tips&notes.txt";
  const char* const shown = "Tips&amp;notes.txt";
#else
  const char* const name = "R&D <team>.txt";
  const char* const shown = "R&amp;D &lt;team&gt;.txt";
#endif
  auto fixture = test_support::ProgramFixture(run_generator, "Tolvane", name,
                                              {{"Tolvane.cs", kHeader}});
  ASSERT_EQ(fixture.run("", {"-html"}).outcome.status, 0);
  const std::string folder =
      fixture.input().substr(0, fixture.input().size() - std::strlen(name));
  for (const char* map : {"MapFKeys.html", "MapNumpad.html"}) {
    EXPECT_EQ(
        fixture.tool_file(map).rfind("<HTML><BODY>\r\n// Generated from " +
                                         folder + shown + " by Tolvane v3\r\n",
                                     0),
        0u)
        << map;
  }
  ASSERT_EQ(fixture.run("").outcome.status, 0);
  EXPECT_EQ(
      fixture.tool_file("MapFKeys.txt")
          .rfind(test_support::generated_from(fixture.input(), "Tolvane v3"),
                 0),
      0u);
  EXPECT_EQ(
      fixture.scripts_file("quickchat.cs")
          .rfind(test_support::generated_from(fixture.input(), "Tolvane v3"),
                 0),
      0u);
}

TEST(KeyMaps, NoEntriesGiveThePreamblesAndTheTrailer) {
  auto fixture = generator_fixture();
  fixture.run("", {"-html"});
  const std::string map = fixture.tool_file("MapFKeys.html");
  EXPECT_EQ(map.substr(map.find("<MULTICOL")),
            kColumns + std::string("</FONT></MULTICOL></BODY></HTML>\r\n"));
  fixture.run("");
  EXPECT_EQ(fkeys_body(fixture), "");
  EXPECT_EQ(numpad_body(fixture), "");
}

// The longest T that a line holds, all of it markup, is built in the
// buffer whole, in plain text and escaped in HTML, between short entries.
TEST(KeyMaps, TheLongestEntriesAreWrittenWhole) {
  std::string t;
  while (t.size() < frame::kMaxPaddedSize) t += "&<>"[t.size() % 3];
  std::string escaped;
  for (char c : t) escaped += entity(c);
  for (bool html : {false, true}) {
    test_support::Written fkeys, numpad;
    KeyMaps maps(fkeys.buffer(), numpad.buffer(), html);
    maps.entry(fkey_code(0), numpad_code(0), test_support::Padded("a"));
    maps.entry(fkey_code(1), numpad_code(1), test_support::Padded(t));
    maps.entry(fkey_code(2), numpad_code(2), test_support::Padded("b"));
    const std::string br = html ? "<BR>" : "";
    const std::string shown = html ? escaped : t;
    EXPECT_EQ(fkeys.text(),
              br + "1: a\r\n" + br + "2: " + shown + "\r\n" + br + "3: b\r\n")
        << html;
    EXPECT_EQ(numpad.text(),
              br + "0: a\r\n" + br + "1: " + shown + "\r\n" + br + "2: b\r\n")
        << html;
  }
}

// Entries of hundreds of markup bytes each, over many buffers of the
// maps, so that lines of many lengths land at many distances from the end
// of a buffer: every byte is what a plain escape of T gives.
TEST(KeyMaps, HtmlEntriesFullOfMarkupOverManyBuffers) {
  std::string definitions, fkeys, numpad;
  const auto escaped = [](const std::string& t) {
    std::string shown;
    for (char c : t)
      shown += c == '&'   ? "&amp;"
               : c == '<' ? "&lt;"
               : c == '>' ? "&gt;"
                          : std::string(1, c);
    return shown;
  };
  constexpr int kEntries = 5000;  // about 12 MB of each map
  for (int i = 0; i < kEntries; ++i) {
    // Mostly '&', the longest entity, and a few of every other kind.
    std::string t(static_cast<std::size_t>(300 + i * 37 % 500), '&');
    t[static_cast<std::size_t>(i) % t.size()] = "<>x"[i % 3];
    definitions += "\"" + t + "\" \"w\"\n";
    fkeys +=
        "<BR>" + std::string(fkey_code(i).view()) + ": " + escaped(t) + "\r\n";
    numpad += "<BR>" + std::string(numpad_code(i).view()) + ": " + escaped(t) +
              "\r\n";
  }
  ASSERT_GT(fkeys.size(), 40 * frame::LineBuffer::kBufferSize);
  auto fixture = generator_fixture();
  ASSERT_EQ(fixture.run(definitions, {"-html"}).outcome.status, 0);
  const auto body = [](const std::string& map) {
    const std::size_t from = map.find(kColumns) + std::strlen(kColumns);
    return map.substr(from, map.rfind("</FONT>") - from);
  };
  // The first byte that differs, rather than megabytes of both.
  const auto first_difference = [](const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(at.first - a.begin());
  };
  const std::string fkeys_written = body(fixture.tool_file("MapFKeys.html"));
  const std::string numpad_written = body(fixture.tool_file("MapNumpad.html"));
  EXPECT_EQ(first_difference(fkeys_written, fkeys), fkeys.size());
  EXPECT_EQ(fkeys_written.size(), fkeys.size());
  EXPECT_EQ(first_difference(numpad_written, numpad), numpad.size());
  EXPECT_EQ(numpad_written.size(), numpad.size());
}

}  // namespace
}  // namespace tolvane
