#include "commit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/os/seam.h"
#include "testing/test_support.h"

namespace {

namespace os = frame::os;
using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The last output of a set cannot be put in place: on Windows because
// another program holds its target open, as viewers do, and elsewhere as
// a target that this run may not replace (another user's file in a
// sticky folder). What the other targets hold when the undo begins, at
// its first rename (a new file placed where there was none taking its
// ".new" name back, or one losing its mark of a complete set), is kept.
struct {
  std::string target;
  std::vector<std::string> others;  // their paths, and then what they held
  bool undoing = false;
} last_put;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool put_last_in_place(os::HeldFile& file, const std::string& to,
                       bool replace) {
#ifndef _WIN32
  if (replace && to == last_put.target) {
    errno = EACCES;
    return false;
  }
#endif
  const bool undo_begins =
      !replace && !last_put.undoing &&
      (ends_with(to, ".tmp") || !ends_with(file.path(), ".tmp"));
  if (undo_begins) {
    last_put.undoing = true;
    for (std::string& other : last_put.others) {
      // By its size: on Windows a file that the run holds is not to be
      // opened by others.
      std::error_code error;
      const auto size =
          std::filesystem::file_size(test_support::fs_path(other), error);
      other = error ? "none" : size == 3 ? "new" : "earlier";
    }
  }
  return os::kSystemFileCalls.rename_held(file, to, replace);
}

// When one output cannot be put in place after others were, those are put
// back: the earlier target where there was one, none where there was not.
TEST(Commit, ReplacesAllOrNone) {
  TempDir dir;
  const char* names[] = {"a", "b", "c"};
  std::string targets[3];
  frame::OutputFile outputs[3];
  for (int i = 0; i < 3; ++i) {
    std::filesystem::create_directory(dir.file(names[i]));
    targets[i] = frame::compose_path(dir.file(names[i]), "out");
    if (i != 1) write_file(targets[i], "earlier");  // b has no target yet
    ASSERT_TRUE(outputs[i].open(targets[i]));
    outputs[i].buffer().write("new");
    ASSERT_TRUE(outputs[i].finish());
  }
  last_put = {targets[2], {targets[0], targets[1]}, false};
  os::FileCalls calls = os::kSystemFileCalls;
  calls.rename_held = put_last_in_place;
  {
#ifdef _WIN32
    std::ifstream viewer(test_support::fs_path(targets[2]));
#endif
    os::OverriddenFileCalls overridden(calls);
    EXPECT_EQ(frame::commit({&outputs[0], &outputs[1], &outputs[2]}).failed,
              &outputs[2]);
  }
  for (frame::OutputFile& output : outputs) output.discard();
  EXPECT_EQ(last_put.others, (std::vector<std::string>{"new", "new"}));
  EXPECT_EQ(read_file(targets[0]), "earlier");
  EXPECT_EQ(read_file(targets[2]), "earlier");
  EXPECT_EQ(list_folder(dir.file("a")), std::vector<std::string>{"out"});
  EXPECT_EQ(list_folder(dir.file("b")), std::vector<std::string>{});
  EXPECT_EQ(list_folder(dir.file("c")), std::vector<std::string>{"out"});
}

TEST(Commit, PutsFinishedOutputsAllInPlace) {
  TempDir dir;
  frame::OutputFile a, b;
  write_file(dir.file("a"), "earlier");
  ASSERT_TRUE(a.open(dir.file("a")) && b.open(dir.file("b")));
  a.buffer().write("A");
  b.buffer().write("B");
  // Not yet finished: nothing is put in place.
  EXPECT_EQ(frame::commit({&a, &b}).failed, &a);
  ASSERT_TRUE(a.finish() && b.finish());
  EXPECT_EQ(frame::commit({&a, &b}).failed, nullptr);
  EXPECT_EQ(read_file(dir.file("a")), "A");
  EXPECT_EQ(read_file(dir.file("b")), "B");
  EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
