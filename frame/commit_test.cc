#include "commit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// When one output cannot be put in place after others were, those are put
// back: here the folder of the last one went away after it was finished,
// or, on Windows, where a run holds its temporaries so that they cannot
// go, another program holds the last target open as viewers do.
TEST(Commit, ReplacesAllOrNone) {
  TempDir dir;
  const char* names[] = {"a", "b", "c"};
  frame::OutputFile outputs[3];
  for (int i = 0; i < 3; ++i) {
    std::filesystem::create_directory(dir.file(names[i]));
    const std::string target = frame::compose_path(dir.file(names[i]), "out");
    if (i != 1) write_file(target, "earlier");  // b has no target yet
    ASSERT_TRUE(outputs[i].open(target));
    outputs[i].write("new");
    ASSERT_TRUE(outputs[i].finish());
  }
  {
#ifdef _WIN32
    std::ifstream viewer(
        test_support::fs_path(frame::compose_path(dir.file("c"), "out")));
#else
    std::filesystem::remove_all(dir.file("c"));
#endif
    EXPECT_EQ(frame::commit({&outputs[0], &outputs[1], &outputs[2]}).failed,
              &outputs[2]);
  }
  for (frame::OutputFile& output : outputs) output.discard();
  EXPECT_EQ(read_file(frame::compose_path(dir.file("a"), "out")), "earlier");
  EXPECT_EQ(list_folder(dir.file("a")), std::vector<std::string>{"out"});
  EXPECT_EQ(list_folder(dir.file("b")), std::vector<std::string>{});
}

TEST(Commit, PutsFinishedOutputsAllInPlace) {
  TempDir dir;
  frame::OutputFile a, b;
  write_file(dir.file("a"), "earlier");
  ASSERT_TRUE(a.open(dir.file("a")) && b.open(dir.file("b")));
  a.write("A");
  b.write("B");
  // Not yet finished: nothing is put in place.
  EXPECT_EQ(frame::commit({&a, &b}).failed, &a);
  ASSERT_TRUE(a.finish() && b.finish());
  EXPECT_EQ(frame::commit({&a, &b}).failed, nullptr);
  EXPECT_EQ(read_file(dir.file("a")), "A");
  EXPECT_EQ(read_file(dir.file("b")), "B");
  EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
