#include "recovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame/os/os.h"
#include "testing/test_support.h"

namespace {

using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

struct Recovered {
  frame::RunOutcome outcome;
  std::string err;
  bool settled = false;
};

Recovered put_right(const std::vector<std::string>& targets,
                    frame::Leftovers which) {
  std::ostringstream out, err;
  frame::Console console{out, err};
  frame::Reporter reporter(console, "Tolvane");
  Recovered recovered;
  const frame::Recovered result = frame::put_right(targets, which);
  reporter.say(result.problems);
  recovered.outcome = reporter.outcome();
  recovered.err = err.str();
  recovered.settled = result.settled;
  return recovered;
}

// What ended runs left beside three outputs, each run as the names show:
// one that never came to its commit, one whose set was complete, and the
// earlier targets of a commit, one of them missing. A live run's
// temporary, which it holds, and names of other forms stay.
TEST(Recovery, SettlesEachEndedRunByItsNames) {
  TempDir dir;
  const std::string a = dir.file("a"), b = dir.file("b"), c = dir.file("c");
  write_file(a, "a earlier");
  write_file(c, "c new");
  write_file(dir.file("f"), "f new");
  const struct {
    std::string name;
    const char* content;
  } left[] = {
      {"a.111111111111.tmp", "half"},  // the run never came to its commit
      {"b.111111111111.tmp", "half"},
      {"a.222222222222.new", "a new"},  // this run's set was complete
      {"b.222222222222.tmp", "b new"},
      {"c.333333333333.old", "c earlier"},  // set aside, target in place
      {"b.333333333333.old", "b earlier"},  // set aside, and the new file
      {"d.444444444444.old", "d earlier"},  // is missing: it comes back
      {"e.666666666666.tmp", "e new"},      // an undo cut short: the earlier
      {"f.666666666666.old", "f earlier"},  // target comes back
      {"a.12345.tmp", "not a run's"},
      {"a.222222222222.tmp.x", "not a run's"},
  };
  for (const auto& l : left) write_file(dir.file(l.name), l.content);
  frame::os::HeldFile live;
  std::FILE* stream = live.create(dir.file("c.555555555555.tmp"));
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);

  const Recovered recovered =
      put_right({a, b, c, dir.file("d"), dir.file("e"), dir.file("f")},
                frame::Leftovers::kEveryStage);
  EXPECT_EQ(recovered.err, "");
  EXPECT_TRUE(recovered.settled);
  EXPECT_FALSE(recovered.outcome.warned);
  live.release();
  EXPECT_EQ(read_file(a), "a new");
  EXPECT_EQ(read_file(b), "b new");
  EXPECT_EQ(read_file(c), "c new");
  EXPECT_EQ(read_file(dir.file("d")), "d earlier");
  EXPECT_EQ(read_file(dir.file("f")), "f earlier");
  EXPECT_EQ(
      list_folder(dir.path()),
      (std::vector<std::string>{"a", "a.12345.tmp", "a.222222222222.tmp.x", "b",
                                "c", "c.555555555555.tmp", "d", "f"}));
}

// What a commit, or the run that settles one, leaves where it is cut short
// after a set-aside file was made as a second name of its target, which it
// still is: the name goes, and never by a rename of the file over itself,
// which leaves both names. A half-marked set goes in place whole.
TEST(Recovery, ASetAsideFileThatIsStillTheTargetLosesItsSecondName) {
  const struct {
    const char* name;
    const char* temporary;  // the new file of the set-aside target
    const char* expected;   // what the target holds after
  } cases[] = {
      // The undo had made the new file a temporary again.
      {"undo cut short", "a.777777777777.tmp", "a earlier"},
      // The set was complete, and the target was not yet replaced.
      {"set complete", "a.777777777777.new", "a new"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    write_file(a, "a earlier");
    std::filesystem::create_hard_link(
        test_support::fs_path(a),
        test_support::fs_path(dir.file("a.777777777777.old")));
    write_file(dir.file(c.temporary), "a new");
    // b's new file is not marked yet, or no more.
    write_file(b, "b earlier");
    write_file(dir.file("b.777777777777.tmp"), "b new");
    const Recovered recovered =
        put_right({a, b}, frame::Leftovers::kEveryStage);
    EXPECT_EQ(recovered.err, "") << c.name;
    EXPECT_TRUE(recovered.settled) << c.name;
    EXPECT_EQ(read_file(a), c.expected) << c.name;
    EXPECT_EQ(read_file(b),
              std::string(c.expected) == "a new" ? "b new" : "b earlier")
        << c.name;
    EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{"a", "b"}))
        << c.name;
  }
}

// A single output, replaced in one step, makes no new or set-aside files:
// where one with such a name is found it is left alone, with no turn
// taken that could tell whose it is.
TEST(Recovery, OfTemporariesAloneTouchesNothingElse) {
  TempDir dir;
  const std::string list = dir.file("Brimmet.txt");
  write_file(list, "earlier");
  write_file(dir.file("Brimmet.txt.111111111111.tmp"), "half");
  write_file(dir.file("Brimmet.txt.222222222222.new"), "new?");
  write_file(dir.file("Brimmet.txt.333333333333.old"), "old?");
  put_right({list}, frame::Leftovers::kTemporaries);
  EXPECT_EQ(read_file(list), "earlier");
  EXPECT_EQ(
      list_folder(dir.path()),
      (std::vector<std::string>{"Brimmet.txt", "Brimmet.txt.222222222222.new",
                                "Brimmet.txt.333333333333.old"}));
}

}  // namespace

namespace {

// What cannot be taken over is never put in place nor removed. A complete
// set or a set-aside file left so may be newer than what is in place, and
// the run must not commit over it; a temporary alone is only reported.
TEST(Recovery, WhatCannotBeTakenOverIsLeftAndSaid) {
  const struct {
    const char* name;  // a folder where a run's file would be
    bool settled;
    const char* message;
  } cases[] = {
      {"out.111111111111.new", false, "Can't settle "},
      {"out.111111111111.old", false, "Can't settle "},
      {"out.111111111111.tmp", true, "Can't remove "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string out = dir.file("out");
    write_file(out, "in place");
    std::filesystem::create_directory(dir.file(c.name));
    const Recovered recovered = put_right({out}, frame::Leftovers::kEveryStage);
    EXPECT_EQ(recovered.settled, c.settled) << c.name;
    EXPECT_EQ(recovered.err, std::string("Tolvane: ") + c.message +
                                 dir.file(c.name) +
                                 (c.settled ? ".\n"
                                            : ", left by a run that ended: run "
                                              "again as its owner, or remove "
                                              "it.\n"))
        << c.name;
    EXPECT_TRUE(recovered.outcome.warned) << c.name;
    EXPECT_EQ(read_file(out), "in place") << c.name;
  }
}

}  // namespace
