#include "filter_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator_fixture.h"
#include "test_support.h"

namespace brimmet {
namespace {

using namespace std::string_literals;
using test_support::list_folder;
using test_support::native_path;
using test_support::read_file;
using test_support::write_file;

class FilterFixture {
 public:
  // Writes the script to filter beside the tool folder and runs the filter.
  test_support::RunResult run(std::string_view script) {
    write_file(input(), script);
    return run_args({input()});
  }
  test_support::RunResult run_args(const std::vector<std::string>& args) {
    std::vector<std::string> all{host.tool("Brimmet")};
    all.insert(all.end(), args.begin(), args.end());
    return test_support::run_program(run_filter, all);
  }
  std::string input() const { return host.root("input.cs"); }
  std::string list_path() const { return host.tool("Brimmet.txt"); }
  std::string list() const { return read_file(list_path()); }
  std::string preamble() const {
    return "// Generated from " + input() + " by Brimmet\r\n\r\n";
  }
  std::vector<std::string> tool_folder() const {
    return list_folder(host.path() + native_path("\\tool"));
  }

  test_support::HostFolder host;
};

TEST(Filter, CollectsSayStatementsInTheFixedForm) {
  struct Case {
    const char* name;
    std::string script;
    std::string list;
  } cases[] = {
      {"plain", "Say(\"Team\",2,\"Hello!\",\"hello\");\n",
       "Say(\"Everybody\",1,\"Hello!\",\"hello\");\r\n"},
      {"other lines dropped", "x = 1;\nSay (\"a\",1,\"b\",\"c\");\nsay(\"a\",1,\"b\",\"c\");\n", ""},
      {"inside a comment", "// Say(\"a\",1,\"T\",\"W\");\r\n",
       "Say(\"Everybody\",1,\"T\",\"W\");\r\n"},
      {"quotes before Say( do not count",
       "echo(\"x\"); Say(\"a\",1,\"T\",\"W\");\n",
       "Say(\"Everybody\",1,\"T\",\"W\");\r\n"},
      {"the first of two statements",
       "Say(\"a\",1,\"T1\",\"W1\"); Say(\"b\",2,\"T2\",\"W2\");\n",
       "Say(\"Everybody\",1,\"T1\",\"W1\");\r\n"},
      {"quotes after the statement count",
       "Say(\"a\"); x(\"T\", \"W\");\n", "Say(\"Everybody\",1,\"T\",\"W\");\r\n"},
      {"every byte is ordinary", "Say(\"a\",1,\"\0\xff\r\",\"\x1a\");"s,
       "Say(\"Everybody\",1,\"\0\xff\r\",\"\x1a\");\r\n"s},
      {"no statements", "function f() {}\n", ""},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) {
    FilterFixture fixture;
    const auto result = fixture.run(c.script);
    EXPECT_EQ(result.outcome.status, 0) << c.name;
    EXPECT_FALSE(result.outcome.garbled) << c.name;
    EXPECT_EQ(fixture.list(), fixture.preamble() + c.list) << c.name;
    const int count = c.list.empty() ? 0 : 1;
    EXPECT_EQ(result.out,
              "Created Brimmet.txt.\n" + std::to_string(count) + " quickchats.\n")
        << c.name;
    EXPECT_EQ(result.err, "") << c.name;
  }
}

TEST(Filter, GarbledStatementsAreKeptAsRead) {
  struct Case {
    std::string line;
  } cases[] = {
      {"Say(\"a\",1,\"T\",W);\n"},         // four quotes
      {"Say(\"a\",1,\"T\",\"W);\r\n"},     // five quotes
      {"Say(\"a\")"},                       // no terminator: one is supplied
  };
  for (const Case& c : cases) {
    FilterFixture fixture;
    const bool last = c.line.back() != '\n';
    const auto result = fixture.run("Say(\"a\",1,\"x\",\"y\");\n" + c.line +
                                    (last ? "" : "other\n"));
    std::string as_read = c.line;
    if (as_read.size() > 1 && as_read[as_read.size() - 2] == '\r')
      as_read.erase(as_read.size() - 2, 1);
    if (as_read.back() != '\n') as_read += '\n';
    EXPECT_EQ(result.outcome.status, 0);
    EXPECT_TRUE(result.outcome.garbled);
    EXPECT_EQ(result.err, "Skipped garble: " + as_read + "\n");
    std::string kept = as_read;
    kept.replace(kept.size() - 1, 1, "\r\n");
    EXPECT_EQ(fixture.list(), fixture.preamble() +
                                  "Say(\"Everybody\",1,\"x\",\"y\");\r\n" + kept);
    EXPECT_NE(result.out.find("\n1 quickchats.\n"), std::string::npos);
  }
}

TEST(Filter, APieceOfALongGarbledLineIsKeptWithoutTerminator) {
  FilterFixture fixture;
  const std::string piece = "Say(\"" + std::string(2041, 'x');
  const auto result = fixture.run(piece + "tail\n");
  EXPECT_EQ(result.err, "Skipped garble: " + piece + "\n");
  EXPECT_EQ(fixture.list(), fixture.preamble() + piece);
}

TEST(Filter, UsageText) {
  using Args = std::vector<std::string>;
  for (const Args& args : {Args{}, Args{"-?"}, Args{"/?"}, Args{"x?yz", "in"}}) {
    FilterFixture fixture;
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
    FilterFixture fixture;
    write_file(fixture.host.root(name), "Say(\"a\",1,\"T\",\"W\");\n");
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(fixture.host.path());
    const auto result = fixture.run_args({name, "ignored"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(result.outcome.status, 0) << name;
    EXPECT_EQ(fixture.list(), "// Generated from " + std::string(name) +
                                  " by Brimmet\r\n\r\n"
                                  "Say(\"Everybody\",1,\"T\",\"W\");\r\n");
  }
  // A lone question mark is no usage request either: the run tries to open
  // it as its input. Windows allows no such file name, so the test makes
  // none and expects the open failure on every system.
  FilterFixture fixture;
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(fixture.host.path());
  const auto result = fixture.run_args({"?"});
  std::filesystem::current_path(cwd);
  EXPECT_EQ(result.err, fixture.host.tool("Brimmet") + ": Can't open ?.\n");
}

// A failed run names what failed and leaves the earlier list as it was.
TEST(Filter, OpenFailuresKeepTheEarlierList) {
  for (const std::string input : {"", "missing.cs"}) {
    FilterFixture fixture;
    ASSERT_EQ(fixture.run("Say(\"a\",1,\"old\",\"OLD\");\n").outcome.status, 0);
    const std::string before = fixture.list();
    const auto result = fixture.run_args({input});
    EXPECT_EQ(result.outcome.status, -1);
    EXPECT_EQ(result.err,
              fixture.host.tool("Brimmet") + ": Can't open " + input + ".\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(fixture.list(), before);
    EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{"Brimmet.txt"});
  }
  {
    FilterFixture fixture;
    std::filesystem::create_directory(fixture.list_path());
    const auto result = fixture.run("Say(\"a\",1,\"bad\n");
    EXPECT_EQ(result.err, fixture.host.tool("Brimmet") + ": Can't open " +
                              fixture.list_path() + ".\n");
    EXPECT_EQ(fixture.tool_folder(), std::vector<std::string>{"Brimmet.txt"});
  }
  FilterFixture fixture;
  write_file(fixture.input(), "");
  const auto result = test_support::run_program(
      run_filter, {fixture.host.root(native_path("gone\\Brimmet")), fixture.input()});
  EXPECT_EQ(result.err, fixture.host.root(native_path("gone\\Brimmet")) +
                            ": Can't open " +
                            fixture.host.root(native_path("gone\\Brimmet.txt")) +
                            ".\n");
}

TEST(Filter, ItsOwnListCanBeItsInput) {
  FilterFixture fixture;
  fixture.run("Say(\"a\",1,\"T\",\"W\");\n");
  const auto result = fixture.run_args({fixture.list_path()});
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(fixture.list(), "// Generated from " + fixture.list_path() +
                                " by Brimmet\r\n\r\n"
                                "Say(\"Everybody\",1,\"T\",\"W\");\r\n");
}

// What Brimmet writes, Tolvane reads back as entries with the same T and W.
TEST(Filter, ItsListIsADefinitionFile) {
  FilterFixture filter;
  filter.run("Say(\"Team\",2,\"Hello!\",\"hello\");\n"
             "  if (x) Say(\"All\", 1, \"Go <now>\", \"go & win\");\n"
             "Say(\"x\",1,\"broken\n");
  tolvane::GeneratorFixture generator;
  write_file(generator.definition(), filter.list());
  const auto result = generator.run_args({generator.definition()});
  EXPECT_EQ(result.outcome.status, 0);
  EXPECT_EQ(generator.assignments(),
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
    FilterFixture fixture;
    const auto result = fixture.run(test_support::saved_as(script, form));
    ASSERT_EQ(result.outcome.status, 0) << name(form);
    EXPECT_EQ(result.err, "Skipped garble: Say(\"a\",1,\"Ключ);\n\n") << name(form);
    // UTF-8 files keep the bytes that stand for lone surrogates as they are.
    const std::string lone = form == Saved::kUtf8 || form == Saved::kUtf8Mark
                                 ? "\"\xED\xA0\x80\",\"\xED\xB0\x80\""
                                 : "\"\uFFFD\",\"\uFFFD\"";
    EXPECT_EQ(fixture.list(), fixture.preamble() +
                                  "Say(\"a\",1,\"Ключ);\r\n"
                                  "Say(\"Everybody\",1,\"Привет\",\"游戏 \U0001F600\");\r\n"
                                  "Say(\"Everybody\",1," + lone + ");\r\n")
        << name(form);
  }
}

}  // namespace
}  // namespace brimmet
