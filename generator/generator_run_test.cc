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
// leaves every earlier output as it was, with no temporary beside it.
TEST(GeneratorRun, OpenFailuresKeepEarlierOutputs) {
  struct Case {
    const char* name;
    void (*breakage)(GeneratorFixture&);
    std::string (*named)(GeneratorFixture&);
  } cases[] = {
      {"definition file missing",
       [](GeneratorFixture& f) { std::filesystem::remove(f.definition()); },
       [](GeneratorFixture& f) { return f.definition(); }},
      {"definition file is a folder",
       [](GeneratorFixture& f) {
         std::filesystem::remove(f.definition());
         std::filesystem::create_directory(f.definition());
       },
       [](GeneratorFixture& f) { return f.definition(); }},
      {"header missing",
       [](GeneratorFixture& f) { std::filesystem::remove(f.host.tool("Tolvane.cs")); },
       [](GeneratorFixture& f) { return f.host.tool("Tolvane.cs"); }},
      {"scripts folder missing",
       [](GeneratorFixture& f) { std::filesystem::remove_all(f.host.root("scripts")); },
       [](GeneratorFixture& f) { return f.script_path(); }},
  };
  for (const Case& c : cases) {
    GeneratorFixture fixture;
    ASSERT_EQ(fixture.run("\"old\" \"OLD\"\n").outcome.status, 0);
    const bool has_script = file_exists(fixture.script_path());
    const std::string script = has_script ? fixture.script() : "";
    const std::string fkeys = fixture.fkeys(), numpad = fixture.numpad();
    c.breakage(fixture);
    const auto tool_folder = list_folder(fixture.host.path() + native_path("\\tool"));
    const auto result = fixture.run_args({fixture.definition()});
    EXPECT_EQ(result.outcome.status, -1) << c.name;
    EXPECT_EQ(result.err, fixture.host.tool("Tolvane") + ": Can't open " +
                              c.named(fixture) + ".\n")
        << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    if (file_exists(fixture.script_path())) {
      EXPECT_EQ(fixture.script(), script) << c.name;
    }
    EXPECT_EQ(fixture.fkeys(), fkeys) << c.name;
    EXPECT_EQ(fixture.numpad(), numpad) << c.name;
    EXPECT_EQ(list_folder(fixture.host.path() + native_path("\\tool")),
              tool_folder)
        << c.name;
  }
}

// A target that cannot be replaced (here a folder in its place) fails the
// run before any output is put in place, whichever of the three it is.
TEST(GeneratorRun, AnOutputThatCannotBeReplacedKeepsEveryEarlierOutput) {
  for (int blocked = 0; blocked < 3; ++blocked) {
    GeneratorFixture fixture;
    ASSERT_EQ(fixture.run("\"old\" \"OLD\"\n").outcome.status, 0);
    const std::string targets[] = {fixture.script_path(),
                                   fixture.host.tool("MapFKeys.txt"),
                                   fixture.host.tool("MapNumpad.txt")};
    std::filesystem::remove(targets[blocked]);
    std::filesystem::create_directory(targets[blocked]);
    std::string before[3];
    for (int i = 0; i < 3; ++i)
      if (i != blocked) before[i] = read_file(targets[i]);
    const std::string tool = fixture.host.path() + native_path("\\tool");
    const std::string scripts = fixture.host.path() + native_path("\\scripts");
    const auto tool_folder = list_folder(tool), scripts_folder = list_folder(scripts);

    const auto result = fixture.run("\"new\" \"NEW\"\n");
    EXPECT_EQ(result.outcome.status, -1) << targets[blocked];
    EXPECT_EQ(result.err, fixture.host.tool("Tolvane") + ": Can't write " +
                              targets[blocked] + ".\n");
    for (int i = 0; i < 3; ++i) {
      if (i != blocked) {
        EXPECT_EQ(read_file(targets[i]), before[i]) << targets[i];
      }
    }
    EXPECT_EQ(list_folder(tool), tool_folder) << targets[blocked];
    EXPECT_EQ(list_folder(scripts), scripts_folder) << targets[blocked];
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

}  // namespace
}  // namespace tolvane
