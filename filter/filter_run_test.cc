#include "filter_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/generator_fixture.h"
#include "testing/test_support.h"

namespace brimmet {
namespace {

using namespace std::string_literals;
using test_support::native_path;
using test_support::ProgramFixture;
using test_support::write_file;

// Brimmet in a fresh host folder, on the script input.cs beside the tool
// folder.
ProgramFixture filter_fixture() {
  return ProgramFixture(run_filter, "Brimmet", "input.cs");
}

std::string list_of(const ProgramFixture& fixture) {
  return fixture.tool_file("Brimmet.txt");
}

// The list's preamble: the generated-from line and an empty line.
std::string list_preamble(std::string_view input) {
  return test_support::generated_from(input, "Brimmet") + "\r\n";
}

const char* const kOneListed = "Created Brimmet.txt.\n1 quickchats.\n";
const char* const kNoneListed = "Created Brimmet.txt.\n0 quickchats.\n";

TEST(Filter, CollectsSayStatementsInTheFixedForm) {
  struct Case {
    const char* name;
    std::string script;
    std::string list;
    const char* out;
  } cases[] = {
      {"plain", "Say(\"Team\",2,\"Hello!\",\"hello\");\n",
       "Say(\"Everybody\",1,\"Hello!\",\"hello\");\r\n", kOneListed},
      {"other lines dropped",
       "x = 1;\nSay (\"a\",1,\"b\",\"c\");\nsay(\"a\",1,\"b\",\"c\");\n", "",
       kNoneListed},
      {"inside a comment", "// Say(\"a\",1,\"T\",\"W\");\r\n",
       "Say(\"Everybody\",1,\"T\",\"W\");\r\n", kOneListed},
      {"quotes before Say( do not count",
       "echo(\"x\"); Say(\"a\",1,\"T\",\"W\");\n",
       "Say(\"Everybody\",1,\"T\",\"W\");\r\n", kOneListed},
      {"the first of two statements",
       "Say(\"a\",1,\"T1\",\"W1\"); Say(\"b\",2,\"T2\",\"W2\");\n",
       "Say(\"Everybody\",1,\"T1\",\"W1\");\r\n", kOneListed},
      {"quotes after the statement count", "Say(\"a\"); x(\"T\", \"W\");\n",
       "Say(\"Everybody\",1,\"T\",\"W\");\r\n", kOneListed},
      {"every byte is ordinary", "Say(\"a\",1,\"\0\xff\r\",\"\x1a\");"s,
       "Say(\"Everybody\",1,\"\0\xff\r\",\"\x1a\");\r\n"s, kOneListed},
      {"no statements", "function f() {}\n", "", kNoneListed},
      {"empty input", "", "", kNoneListed},
  };
  for (const Case& c : cases) {
    auto fixture = filter_fixture();
    const auto result = fixture.run(c.script);
    EXPECT_EQ(result.outcome.status, 0) << c.name;
    EXPECT_FALSE(result.outcome.garbled) << c.name;
    EXPECT_EQ(list_of(fixture), list_preamble(fixture.input()) + c.list)
        << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

// A garbled statement follows a good one; the line after it is dropped.
TEST(Filter, GarbledStatementsAreKeptAsRead) {
  struct Case {
    std::string script;
    std::string err;
    std::string kept;
  } cases[] = {
      {"Say(\"a\",1,\"T\",W);\nother\n",  // four quotes
       "Skipped garble: Say(\"a\",1,\"T\",W);\n\n",
       "Say(\"a\",1,\"T\",W);\r\n"},
      {"Say(\"a\",1,\"T\",\"W);\r\nother\n",  // five quotes
       "Skipped garble: Say(\"a\",1,\"T\",\"W);\n\n",
       "Say(\"a\",1,\"T\",\"W);\r\n"},
      {"Say(\"a\")",  // no terminator: one is supplied
       "Skipped garble: Say(\"a\")\n\n", "Say(\"a\")\r\n"},
  };
  for (const Case& c : cases) {
    auto fixture = filter_fixture();
    const auto result = fixture.run("Say(\"a\",1,\"x\",\"y\");\n" + c.script);
    EXPECT_EQ(result.outcome.status, 0) << c.script;
    EXPECT_TRUE(result.outcome.garbled) << c.script;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(list_of(fixture), list_preamble(fixture.input()) +
                                    "Say(\"Everybody\",1,\"x\",\"y\");\r\n" +
                                    c.kept);
    EXPECT_EQ(result.out, kOneListed);
  }
}

TEST(Filter, APieceOfALongGarbledLineIsKeptWithoutTerminator) {
  auto fixture = filter_fixture();
  const std::string piece = "Say(\"" + std::string(2041, 'x');
  const auto result = fixture.run(piece + "tail\n");
  EXPECT_EQ(result.err, "Skipped garble: " + piece + "\n");
  EXPECT_EQ(list_of(fixture), list_preamble(fixture.input()) + piece);
}

// A list of some 700 KB, more than the output's buffer holds twice over,
// of short fixed forms of every length from 20 to 60 bytes: lines end at
// every offset near the end of the buffer, where the padded copies of T
// and W reach past the line into the room that the line took. Compared
// line by line.
TEST(Filter, ALongListOfShortStatementsIsWrittenWhole) {
  auto fixture = filter_fixture();
  std::string preamble = list_preamble(fixture.input());
  preamble.resize(preamble.size() - 4);  // the lines without their CR LF
  std::vector<std::string> expected = {preamble, ""};
  std::string script;
  std::uint32_t seed = 1;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int i = 0; i < 30000; ++i) {
    const std::string t(next(14), static_cast<char>('a' + i % 26));
    const std::string w(next(22), static_cast<char>('A' + i % 26));
    script += "Say(\"x\"," + std::to_string(i % 3) + ",\"" + t + "\",\"" + w +
              "\");" + (i % 2 ? "\r\n" : "\n");
    expected.push_back("Say(\"Everybody\",1,\"" + t + "\",\"" + w + "\");");
  }
  const auto result = fixture.run(script);
  ASSERT_EQ(result.outcome.status, 0);
  EXPECT_EQ(result.out, "Created Brimmet.txt.\n30000 quickchats.\n");
  const std::string list = list_of(fixture);
  ASSERT_GT(list.size(), 512u * 1024);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "the list ends without CR LF";
    lines.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(Filter, UsageText) {
  using Args = std::vector<std::string>;
  for (const Args& args :
       {Args{}, Args{"-?"}, Args{"/?"}, Args{"x?yz", "in"}}) {
    auto fixture = filter_fixture();
    const auto result = fixture.run_args(args);
    EXPECT_EQ(result.outcome.status, -1);
    EXPECT_EQ(result.err,
              "Usage: Brimmet <file>\nExtracts Say statements from <file> and "
              "leave them in Brimmet.txt.  See Tolvane.html for help.\n");
    EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{});
  }
}

TEST(Filter, EveryOtherFirstArgumentIsTheInputPath) {
  for (const char* name : {"-v", "-"}) {
    auto fixture = filter_fixture();
    const test_support::InFolder in_host(fixture.host.path());
    write_file(fixture.host.root(name), "Say(\"a\",1,\"T\",\"W\");\n");
    const auto result = fixture.run_args({name, "ignored"});
    EXPECT_EQ(result.outcome.status, 0) << name;
    EXPECT_EQ(list_of(fixture),
              list_preamble(name) + "Say(\"Everybody\",1,\"T\",\"W\");\r\n");
  }
  // A lone question mark is no usage request either: the run tries to open
  // it as its input. Windows allows no such file name, so the test makes
  // none and expects the open failure on every system.
  auto fixture = filter_fixture();
  const test_support::InFolder in_host(fixture.host.path());
  const auto result = fixture.run_args({"?"});
  EXPECT_EQ(result.err, fixture.invocation() + ": Can't open ?.\n");
}

// A failed run names what failed and leaves the earlier list as it was.
TEST(Filter, AnInputThatCannotBeOpenedKeepsTheEarlierList) {
  for (const std::string input : {"", "missing.cs"}) {
    auto fixture = filter_fixture();
    ASSERT_EQ(fixture.run("Say(\"a\",1,\"old\",\"OLD\");\n").outcome.status, 0);
    const std::string before = list_of(fixture);
    const auto result = fixture.run_args({input});
    EXPECT_EQ(result.outcome.status, -1);
    EXPECT_EQ(result.err,
              fixture.invocation() + ": Can't open " + input + ".\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(list_of(fixture), before);
    EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{"Brimmet.txt"});
  }
}

TEST(Filter, AFolderInPlaceOfTheListStays) {
  auto fixture = filter_fixture();
  const std::string list = fixture.host.tool("Brimmet.txt");
  std::filesystem::create_directory(test_support::fs_path(list));
  const auto result = fixture.run("Say(\"a\",1,\"bad\n");
  EXPECT_EQ(result.err, fixture.invocation() + ": Can't open " + list + ".\n");
  EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{"Brimmet.txt"});
}

// The list lies in the program's folder, which the invocation path names
// even where it does not exist.
TEST(Filter, AMissingProgramFolderNamesTheList) {
  auto fixture = filter_fixture();
  write_file(fixture.input(), "");
  const std::string program = fixture.host.root(native_path("gone\\Brimmet"));
  const auto result =
      test_support::run_program(run_filter, {program, fixture.input()});
  EXPECT_EQ(result.err,
            program + ": Can't open " +
                fixture.host.root(native_path("gone\\Brimmet.txt")) + ".\n");
}

TEST(Filter, ItsOwnListCanBeItsInput) {
  auto fixture = filter_fixture();
  fixture.run("Say(\"a\",1,\"T\",\"W\");\n");
  const std::string list = fixture.host.tool("Brimmet.txt");
  const auto result = fixture.run_args({list});
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(list_of(fixture),
            list_preamble(list) + "Say(\"Everybody\",1,\"T\",\"W\");\r\n");
}

// What Brimmet writes, Tolvane reads back as entries with the same T and W.
TEST(Filter, ItsListIsADefinitionFile) {
  auto filter = filter_fixture();
  filter.run(
      "Say(\"Team\",2,\"Hello!\",\"hello\");\n"
      "  if (x) Say(\"All\", 1, \"Go <now>\", \"go & win\");\n"
      "Say(\"x\",1,\"broken\n");
  auto generator = tolvane::generator_fixture();
  const auto result = generator.run(list_of(filter));
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(tolvane::assignments(generator),
            "$qcT[0]=\"Hello!\"; $qcW[0]=\"hello\";\r\n"
            "$qcT[1]=\"Go <now>\"; $qcW[1]=\"go & win\";\r\n");
  EXPECT_TRUE(result.outcome.garbled);  // the garbled line stays garbled
}

// A script saved as UTF-8 with or without a byte order mark, or as UTF-16
// with one, gives the same list in UTF-8; a garbled first line is reported
// and kept without the mark, and malformed UTF-16 becomes U+FFFD.
TEST(Filter, ReadsScriptsAsEditorsSaveThem) {
  using test_support::Saved;
  const std::string script =
      "Say(\"a\",1,\"Ключ);\r\nx = 1;\r\n"
      "Say(\"Équipe\",1,\"Привет\",\"游戏 \U0001F600\");\r\n"
      "Say(\"b\",2,\"\xED\xA0\x80\",\"\xED\xB0\x80\");\r\n";
  for (Saved form : test_support::kEverySaved) {
    auto fixture = filter_fixture();
    const auto result = fixture.run(test_support::saved_as(script, form));
    ASSERT_EQ(result.outcome.status, 0) << name(form);
    EXPECT_EQ(result.err, "Skipped garble: Say(\"a\",1,\"Ключ);\n\n")
        << name(form);
    // UTF-8 files keep the bytes that stand for lone surrogates as they are.
    const std::string lone = form == Saved::kUtf8 || form == Saved::kUtf8Mark
                                 ? "\"\xED\xA0\x80\",\"\xED\xB0\x80\""
                                 : "\"\uFFFD\",\"\uFFFD\"";
    EXPECT_EQ(list_of(fixture),
              list_preamble(fixture.input()) +
                  "Say(\"a\",1,\"Ключ);\r\n"
                  "Say(\"Everybody\",1,\"Привет\",\"游戏 \U0001F600\");\r\n"
                  "Say(\"Everybody\",1," +
                  lone + ");\r\n")
        << name(form);
  }
}

}  // namespace
}  // namespace brimmet
