#include "key_maps.h"

#include <gtest/gtest.h>

#include "generator_fixture.h"

namespace tolvane {
namespace {

const char* const kDefinitions =
    "// Greetings\n"
    "id=171\n"
    "\"Hello\" \"hello all\"\n"
    "\"<b>&amp;\" \"x\"\n";

TEST(KeyMaps, PlainText) {
  GeneratorFixture fixture;
  ASSERT_EQ(fixture.run(kDefinitions).outcome.status, 0);
  const std::string from = "// Generated from " + fixture.definition() +
                           " by Tolvane v3\r\n";
  EXPECT_EQ(fixture.fkeys(),
            from +
                "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n"
                "// Greetings\r\n321: Hello\r\n322: <b>&amp;\r\n");
  EXPECT_EQ(fixture.numpad(),
            from +
                "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n"
                "// Greetings\r\n171: Hello\r\n172: <b>&amp;\r\n");
  EXPECT_FALSE(test_support::file_exists(fixture.host.tool("MapFKeys.html")));
}

TEST(KeyMaps, Html) {
  GeneratorFixture fixture;
  const auto result = fixture.run(kDefinitions, {"-html"});
  ASSERT_EQ(result.outcome.status, 0);
  const std::string from = "<HTML><BODY>\r\n// Generated from " +
                           fixture.definition() + " by Tolvane v3\r\n<BR>";
  const std::string body = "<MULTICOL COLS=5>\r\n<FONT SIZE=-2>\r\n"
                           "<BR>// Greetings\r\n<BR>%: Hello\r\n"
                           "<BR>&: <b>&amp;\r\n"
                           "</FONT></MULTICOL></BODY></HTML>\r\n";
  auto with_codes = [&](std::string text, const char* first,
                        const char* second) {
    text.replace(text.find('%'), 1, first);
    text.replace(text.find("&:"), 1, second);
    return text;
  };
  EXPECT_EQ(fixture.fkeys("html"),
            from + "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n" +
                with_codes(body, "321", "322"));
  EXPECT_EQ(fixture.numpad("html"),
            from +
                "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n" +
                with_codes(body, "171", "172"));
  EXPECT_NE(result.out.find("MapFKeys.html, MapNumpad.html."),
            std::string::npos);
}

TEST(KeyMaps, NoEntriesGiveThePreamblesAndTheTrailer) {
  GeneratorFixture fixture;
  fixture.run("", {"-html"});
  const std::string map = fixture.fkeys("html");
  EXPECT_EQ(map.substr(map.find("<MULTICOL")),
            "<MULTICOL COLS=5>\r\n<FONT SIZE=-2>\r\n"
            "</FONT></MULTICOL></BODY></HTML>\r\n");
  fixture.run("");
  EXPECT_EQ(fixture.fkeys_body(), "");
  EXPECT_EQ(fixture.numpad_body(), "");
}

}  // namespace
}  // namespace tolvane
