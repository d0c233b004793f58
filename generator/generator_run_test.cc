#include "generator_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/generator_fixture.h"

namespace tolvane {
namespace {

using test_support::after;
using test_support::list_folder;
using test_support::native_path;
using test_support::read_file;
using test_support::write_file;

const std::string kUsageLine2 = "Generates " +
                                native_path("scripts\\quickchat.cs") +
                                " from <file>.  See Tolvane.html for help.\n";

TEST(GeneratorRun, WritesTheScriptAndSummary) {
  // The header is copied byte for byte: CR LF stays, a lone CR stays, a
  // bare line feed becomes CR LF, a missing last terminator is supplied.
  auto fixture = generator_fixture("$a = 1;\r\n\r\nlone\rcr\nbare\nlast");
  const auto result = fixture.run("\"Hi\" \"Hello there\"\n");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_FALSE(result.outcome.garbled);
  EXPECT_EQ(fixture.scripts_file("quickchat.cs"),
            script_preamble(fixture) +
                "$a = 1;\r\n\r\nlone\rcr\r\nbare\r\nlast\r\n"
                "$qcT[0]=\"Hi\"; $qcW[0]=\"Hello there\";\r\n");
  EXPECT_EQ(result.out, "Created " + native_path("scripts\\quickchat.cs") +
                            ", MapFKeys.txt, MapNumpad.txt.\n1 quickchats.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(list_folder(fixture.host.root("scripts")),
            std::vector<std::string>{"quickchat.cs"});
  EXPECT_EQ(fixture.tool_folder(),
            (std::vector<std::string>{"MapFKeys.txt", "MapNumpad.txt",
                                      "Tolvane.cs"}));
}

TEST(GeneratorRun, EmptyHeaderAndNoEntries) {
  auto fixture = generator_fixture("");
  const auto result = fixture.run("// only a comment\n\n");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(fixture.scripts_file("quickchat.cs"), script_preamble(fixture));
  EXPECT_NE(result.out.find("\n0 quickchats.\n"), std::string::npos);
}

TEST(GeneratorRun, GeneratedFromQuotesTheArgumentAsTyped) {
  auto fixture = generator_fixture();
  const test_support::InFolder in_host(fixture.host.path());
  write_file(fixture.input(), "\"a\" \"b\"\n");
  const auto result = fixture.run_args({"-v", "-html", "defs.txt", "ignored"});
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(fixture.scripts_file("quickchat.cs")
                .rfind("// Generated from defs.txt by Tolvane v3\r\n", 0),
            0u);
  EXPECT_EQ(
      fixture.tool_file("MapFKeys.html")
          .rfind("<HTML><BODY>\r\n// Generated from defs.txt by Tolvane v3\r\n",
                 0),
      0u);
}

TEST(GeneratorRun, UsageErrorsTouchNoFile) {
  using Args = std::vector<std::string>;
  const Args cases[] = {
      {}, {"-v"}, {"-html", "-v"}, {"-V", "d"}, {"-htm", "d"}, {"-x"}, {"-?"}};
  for (const Args& args : cases) {
    auto fixture = generator_fixture();
    const auto result = fixture.run_args(args);
    EXPECT_EQ(result.outcome.status, -1);
    EXPECT_EQ(result.err, "Usage: Tolvane <file>\n" + kUsageLine2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{"Tolvane.cs"});
  }
}

TEST(GeneratorRun, UsageNamesTheBaseName) {
  const auto result = test_support::run_program(
      run_generator, {native_path("C:\\A\\B\\Tolvane.exe"), "-q"});
  EXPECT_EQ(result.err, "Usage: Tolvane.exe <file>\n" + kUsageLine2);
}

// Each failure names the first file that failed in the run's order (the
// script, the F-key map, the numpad map, the header, the definition file),
// ends with status -1 and leaves the host folder as it was: earlier
// outputs kept, no temporary.
TEST(GeneratorRun, OpenFailuresKeepEarlierOutputs) {
  namespace fs = std::filesystem;
  // A path below the host folder that goes, or that a folder takes.
  struct Broken {
    const char* path;
    bool folder;
  };
  struct Case {
    const char* name;
    std::vector<Broken> broken;
    const char* reported;  // below the host folder
  } cases[] = {
      {"definition file missing", {{"defs.txt", false}}, "defs.txt"},
      {"definition file is a folder", {{"defs.txt", true}}, "defs.txt"},
      {"header missing", {{"tool\\Tolvane.cs", false}}, "tool\\Tolvane.cs"},
      {"scripts folder missing", {{"scripts", false}}, "scripts\\quickchat.cs"},
      {"script is a folder",
       {{"scripts\\quickchat.cs", true}},
       "scripts\\quickchat.cs"},
      {"F-key map is a folder",
       {{"tool\\MapFKeys.txt", true}},
       "tool\\MapFKeys.txt"},
      {"numpad map is a folder",
       {{"tool\\MapNumpad.txt", true}},
       "tool\\MapNumpad.txt"},
      {"script and F-key map",
       {{"tool\\MapFKeys.txt", true}, {"scripts\\quickchat.cs", true}},
       "scripts\\quickchat.cs"},
      {"both maps",
       {{"tool\\MapNumpad.txt", true}, {"tool\\MapFKeys.txt", true}},
       "tool\\MapFKeys.txt"},
      {"numpad map and header",
       {{"tool\\Tolvane.cs", false}, {"tool\\MapNumpad.txt", true}},
       "tool\\MapNumpad.txt"},
      {"header and definition file",
       {{"defs.txt", false}, {"tool\\Tolvane.cs", false}},
       "tool\\Tolvane.cs"},
  };
  for (const Case& c : cases) {
    auto fixture = generator_fixture();
    ASSERT_EQ(fixture.run("\"old\" \"OLD\"\n").outcome.status, 0);
    write_file(fixture.input(), "\"new\" \"NEW\"\n\"bad\n");
    for (const Broken& broken : c.broken) {
      const fs::path path =
          test_support::fs_path(fixture.host.root(native_path(broken.path)));
      fs::remove_all(path);
      if (broken.folder) fs::create_directory(path);
    }
    const auto before = test_support::snapshot(fixture.host.path());
    const auto result = fixture.run_args({fixture.input()});
    EXPECT_EQ(result.outcome.status, -1) << c.name;
    EXPECT_EQ(result.err, fixture.invocation() + ": Can't open " +
                              fixture.host.root(native_path(c.reported)) +
                              ".\n")
        << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(test_support::snapshot(fixture.host.path()), before) << c.name;
  }
}

// The old map is read whole while the new one is written aside: its
// comment lines make the body of both new maps, and its entry line, which
// holds no quotes, is garbled.
TEST(GeneratorRun, DefinitionFileMayBeOneOfTheOutputs) {
  auto fixture = generator_fixture();
  ASSERT_EQ(fixture.run("// heading\n\"a\" \"A\"\n").outcome.status, 0);
  const std::string map = fixture.host.tool("MapFKeys.txt");
  const auto result = fixture.run_args({map});
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.err, "Skipped garble: 1: a\n\n");
  const std::string fkeys = "// \"321:\" means Shift-F3 Shift-F2 Ctrl-F1\r\n";
  const std::string body =
      test_support::generated_from(fixture.input(), "Tolvane v3") + fkeys +
      "// heading\r\n";
  const std::string from = test_support::generated_from(map, "Tolvane v3");
  EXPECT_EQ(read_file(map), from + fkeys + "\r\n" + body);
  EXPECT_EQ(
      fixture.tool_file("MapNumpad.txt"),
      from + "// \"321:\" means Numpad3 Numpad2 Numpad1 NumpadEnter\r\n\r\n" +
          body);
}

// Editors save as UTF-8 with or without a byte order mark, or as UTF-16
// with one: each header and definition file gives the same outputs, in
// UTF-8, the mark dropped, so the first line's heading stays a heading.
TEST(GeneratorRun, ReadsFilesAsEditorsSaveThem) {
  using test_support::Saved;
  const std::string header = "// Заголовок\r\n$x = 1;\r\n";
  const std::string definitions =
      "// Приветствия\r\n\"Hi\" \"Привет, 游戏!\"\r\n"
      "Say(\"Team\",1,\"Joué\",\"Bien joué \U0001F600\");\r\n";
  for (Saved header_form : test_support::kEverySaved) {
    for (Saved definitions_form : test_support::kEverySaved) {
      auto fixture =
          generator_fixture(test_support::saved_as(header, header_form));
      const auto result =
          fixture.run(test_support::saved_as(definitions, definitions_form));
      const std::string what = std::string(name(header_form)) + " header, " +
                               name(definitions_form) + " definitions";
      ASSERT_EQ(result.outcome.status, 0) << what;
      EXPECT_EQ(result.err, "") << what;
      EXPECT_EQ(
          after(fixture.scripts_file("quickchat.cs"), script_preamble(fixture)),
          "// Заголовок\r\n$x = 1;\r\n"
          "$qcT[0]=\"Hi\"; $qcW[0]=\"Привет, 游戏!\";\r\n"
          "$qcT[1]=\"Joué\"; $qcW[1]=\"Bien joué \U0001F600\";\r\n")
          << what;
      EXPECT_EQ(fkeys_body(fixture), "// Приветствия\r\n1: Hi\r\n2: Joué\r\n")
          << what;
      EXPECT_EQ(numpad_body(fixture), "// Приветствия\r\n0: Hi\r\n1: Joué\r\n")
          << what;
    }
  }
}

TEST(GeneratorRun, MalformedUtf16BecomesReplacementCharacters) {
  // A high surrogate without its low one, a low one alone, an odd last byte.
  auto fixture = generator_fixture(test_support::saved_as(
      "// \xED\xA0\x80\r\n", test_support::Saved::kUtf16Be));
  const auto result = fixture.run(
      test_support::saved_as("\"a\xED\xA0\x80\" \"\xED\xB0\x80z\"\r\n",
                             test_support::Saved::kUtf16Le) +
      "x");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.err, "Skipped garble: \uFFFD\n\n");
  EXPECT_EQ(
      after(fixture.scripts_file("quickchat.cs"), script_preamble(fixture)),
      "// \uFFFD\r\n$qcT[0]=\"a\uFFFD\"; $qcW[0]=\"\uFFFDz\";\r\n");
}

}  // namespace
}  // namespace tolvane
