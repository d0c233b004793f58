#include "generator_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator_fixture.h"

namespace tolvane {
namespace {

using test_support::file_exists;
using test_support::list_folder;
using test_support::native_path;
using test_support::read_file;
using test_support::write_file;

const std::string kUsageLine2 =
    "Generates " + native_path("scripts\\quickchat.cs") +
    " from <file>.  See Tolvane.html for help.\n";

TEST(GeneratorRun, WritesTheScriptAndSummary) {
  // The header is copied byte for byte: CR LF stays, a lone CR stays, a
  // bare line feed becomes CR LF, a missing last terminator is supplied.
  GeneratorFixture fixture("$a = 1;\r\n\r\nlone\rcr\nbare\nlast");
  const auto result = fixture.run("\"Hi\" \"Hello there\"\n");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_FALSE(result.outcome.garbled);
  EXPECT_EQ(fixture.script(),
            "// Generated from " + fixture.definition() +
                " by Tolvane v3\r\n\r\n"
                "$a = 1;\r\n\r\nlone\rcr\r\nbare\r\nlast\r\n"
                "$qcT[0]=\"Hi\"; $qcW[0]=\"Hello there\";\r\n");
  EXPECT_EQ(result.out, "Created " + native_path("scripts\\quickchat.cs") +
                            ", MapFKeys.txt, MapNumpad.txt.\n1 quickchats.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(list_folder(fixture.host.path() + native_path("\\scripts")),
            std::vector<std::string>{"quickchat.cs"});
  EXPECT_EQ(list_folder(fixture.host.path() + native_path("\\tool")),
            (std::vector<std::string>{"MapFKeys.txt", "MapNumpad.txt",
                                      "Tolvane.cs"}));
}

TEST(GeneratorRun, EmptyHeaderAndNoEntries) {
  GeneratorFixture fixture("");
  const auto result = fixture.run("// only a comment\n\n");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(fixture.script(),
            "// Generated from " + fixture.definition() + " by Tolvane v3\r\n\r\n");
  EXPECT_NE(result.out.find("\n0 quickchats.\n"), std::string::npos);
}

TEST(GeneratorRun, GeneratedFromQuotesTheArgumentAsTyped) {
  GeneratorFixture fixture;
  write_file(fixture.definition(), "\"a\" \"b\"\n");
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(fixture.host.path());
  const auto result = fixture.run_args({"-v", "-html", "defs.txt", "ignored"});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(fixture.script().rfind("// Generated from defs.txt by Tolvane v3\r\n", 0), 0u);
  EXPECT_EQ(fixture.fkeys("html").rfind(
                "<HTML><BODY>\r\n// Generated from defs.txt by Tolvane v3\r\n", 0),
            0u);
}

TEST(GeneratorRun, UsageErrorsTouchNoFile) {
  using Args = std::vector<std::string>;
  const Args cases[] = {{}, {"-v"}, {"-html", "-v"}, {"-V", "d"}, {"-htm", "d"},
                        {"-x"}, {"-?"}};
  for (const Args& args : cases) {
    GeneratorFixture fixture;
    const auto result = fixture.run_args(args);
    EXPECT_EQ(result.outcome.status, -1);
    EXPECT_EQ(result.err, "Usage: Tolvane <file>\n" + kUsageLine2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(list_folder(fixture.host.path() + native_path("\\tool")),
              std::vector<std::string>{"Tolvane.cs"});
  }
}

TEST(GeneratorRun, UsageNamesTheBaseName) {
  const auto result = test_support::run_program(
      run_generator, {native_path("C:\\A\\B\\Tolvane.exe"), "-q"});
  EXPECT_EQ(result.err, "Usage: Tolvane.exe <file>\n" + kUsageLine2);
}

// Each failure names the first file that failed, ends with status -1 and
// leaves the host folder as it was: earlier outputs kept, no temporary.
TEST(GeneratorRun, OpenFailuresKeepEarlierOutputs) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::string (*named)(GeneratorFixture&);  // breaks the file it returns
  } cases[] = {
      {"definition file missing",
       [](GeneratorFixture& f) {
         fs::remove(f.definition());
         return f.definition();
       }},
      {"definition file is a folder",
       [](GeneratorFixture& f) {
         fs::remove(f.definition());
         fs::create_directory(f.definition());
         return f.definition();
       }},
      {"header missing",
       [](GeneratorFixture& f) {
         fs::remove(f.host.tool("Tolvane.cs"));
         return f.host.tool("Tolvane.cs");
       }},
      {"scripts folder missing",
       [](GeneratorFixture& f) {
         fs::remove_all(f.host.root("scripts"));
         return f.script_path();
       }},
      {"script is a folder",
       [](GeneratorFixture& f) {
         fs::remove(f.script_path());
         fs::create_directory(f.script_path());
         return f.script_path();
       }},
      {"F-key map is a folder",
       [](GeneratorFixture& f) {
         fs::remove(f.host.tool("MapFKeys.txt"));
         fs::create_directory(f.host.tool("MapFKeys.txt"));
         return f.host.tool("MapFKeys.txt");
       }},
      {"numpad map is a folder",
       [](GeneratorFixture& f) {
         fs::remove(f.host.tool("MapNumpad.txt"));
         fs::create_directory(f.host.tool("MapNumpad.txt"));
         return f.host.tool("MapNumpad.txt");
       }},
  };
  for (const Case& c : cases) {
    GeneratorFixture fixture;
    ASSERT_EQ(fixture.run("\"old\" \"OLD\"\n").outcome.status, 0);
    write_file(fixture.definition(), "\"new\" \"NEW\"\n\"bad\n");
    const std::string named = c.named(fixture);
    const auto before = test_support::snapshot(fixture.host.path());
    const auto result = fixture.run_args({fixture.definition()});
    EXPECT_EQ(result.outcome.status, -1) << c.name;
    EXPECT_EQ(result.err,
              fixture.host.tool("Tolvane") + ": Can't open " + named + ".\n")
        << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(test_support::snapshot(fixture.host.path()), before) << c.name;
  }
}

TEST(GeneratorRun, DefinitionFileMayBeOneOfTheOutputs) {
  GeneratorFixture fixture;
  ASSERT_EQ(fixture.run("// heading\n\"a\" \"A\"\n").outcome.status, 0);
  const std::string map = fixture.host.tool("MapFKeys.txt");
  const std::string before = read_file(map);
  const auto result = fixture.run_args({map});
  ASSERT_EQ(result.outcome.status, 0);
  // The old map is read whole while the new one is written aside.
  EXPECT_NE(fixture.numpad().find("// heading\r\n"), std::string::npos);
  EXPECT_NE(read_file(map), before);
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
      GeneratorFixture fixture(test_support::saved_as(header, header_form));
      const auto result =
          fixture.run(test_support::saved_as(definitions, definitions_form));
      const std::string what = std::string(name(header_form)) + " header, " +
                               name(definitions_form) + " definitions";
      ASSERT_EQ(result.outcome.status, 0) << what;
      EXPECT_EQ(result.err, "") << what;
      EXPECT_EQ(after_prefix(fixture.script(), fixture.script().find("\r\n\r\n") + 4),
                "// Заголовок\r\n$x = 1;\r\n"
                "$qcT[0]=\"Hi\"; $qcW[0]=\"Привет, 游戏!\";\r\n"
                "$qcT[1]=\"Joué\"; $qcW[1]=\"Bien joué \U0001F600\";\r\n")
          << what;
      EXPECT_EQ(fixture.fkeys_body(), "// Приветствия\r\n1: Hi\r\n2: Joué\r\n") << what;
      EXPECT_EQ(fixture.numpad_body(), "// Приветствия\r\n0: Hi\r\n1: Joué\r\n") << what;
    }
  }
}

TEST(GeneratorRun, MalformedUtf16BecomesReplacementCharacters) {
  // A high surrogate without its low one, a low one alone, an odd last byte.
  GeneratorFixture fixture(
      test_support::saved_as("// \xED\xA0\x80\r\n", test_support::Saved::kUtf16Be));
  const auto result = fixture.run(
      test_support::saved_as("\"a\xED\xA0\x80\" \"\xED\xB0\x80z\"\r\n",
                             test_support::Saved::kUtf16Le) + "x");
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.err, "Skipped garble: \uFFFD\n\n");
  EXPECT_EQ(after_prefix(fixture.script(), fixture.script().find("\r\n\r\n") + 4),
            "// \uFFFD\r\n$qcT[0]=\"a\uFFFD\"; $qcW[0]=\"\uFFFDz\";\r\n");
}

}  // namespace
}  // namespace tolvane
