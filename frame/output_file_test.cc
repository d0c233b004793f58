#include "output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

TEST(OutputFile, WritesCrLfForEveryLineFeedAndReplacesTheTarget) {
  TempDir dir;
  const std::string target = dir.file("out.txt");
  write_file(target, "earlier\n");
  frame::OutputFile out;
  ASSERT_TRUE(out.open(target));
  out.write("one\ntwo\r\n\nthree");
  const std::string big(200000, 'b');
  out.write(big);
  EXPECT_EQ(read_file(target), "earlier\n");  // untouched until commit
  ASSERT_TRUE(out.finish());
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read_file(target), "one\r\ntwo\r\r\n\r\nthree" + big);
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, UncommittedLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  const std::string target = dir.file("out.txt");
  write_file(target, "earlier\n");
  {
    frame::OutputFile out;
    ASSERT_TRUE(out.open(target));
    out.write("new\n");
    ASSERT_TRUE(out.finish());
  }
  EXPECT_EQ(read_file(target), "earlier\n");
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, OpenFailsInAMissingFolder) {
  TempDir dir;
  frame::OutputFile out;
  const std::string target = frame::compose_path(dir.file("missing"), "x.txt");
  EXPECT_FALSE(out.open(target));
  EXPECT_EQ(out.target(), target);
  EXPECT_FALSE(out.finish());
  EXPECT_FALSE(out.commit());
}

TEST(OutputFile, TwoAtOnceForOneTargetGetTheirOwnTemporaries) {
  TempDir dir;
  const std::string target = dir.file("out.txt");
  frame::OutputFile a, b;
  ASSERT_TRUE(a.open(target));
  ASSERT_TRUE(b.open(target));
  a.write("a");
  b.write("b");
  ASSERT_TRUE(a.finish() && b.finish() && a.commit() && b.commit());
  EXPECT_EQ(read_file(target), "b");
}

}  // namespace
