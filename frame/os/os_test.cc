#include "os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/test_support.h"

namespace {

using namespace std::string_literals;
using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// Bytes that a text-mode stream would change on Windows: CR LF, a lone LF,
// NUL and the 0x1A that ends a text file there.
const std::string kAwkward =
    "a\r\nb\nc\x1a"
    "d\0e\r"s;

std::string read_all(std::FILE* f) {
  std::string content;
  char block[256];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) != 0)
    content.append(block, got);
  return content;
}

TEST(Platform, CreateWritesBytesAsTheyAreAndRefusesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.file("new.txt");
  frame::os::HeldFile file;
  std::FILE* f = file.create(path);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(kAwkward.data(), 1, kAwkward.size(), f),
            kAwkward.size());
  ASSERT_EQ(std::fclose(f), 0);
  file.release();  // on Windows nobody else may read it while it is held
  EXPECT_EQ(read_file(path), kAwkward);

  frame::os::HeldFile again;
  errno = 0;
  EXPECT_EQ(again.create(path), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_file(path), kAwkward);
}

// A file that a run holds is never taken for a leftover, by this process
// or any other, until it lets go; then it is, and can be renamed, never
// over another file unless asked to, and removed.
TEST(Platform, AHeldFileIsTakenOverOnlyOnceLetGo) {
  using Taken = frame::os::HeldFile::Taken;
  TempDir dir;
  const std::string path = dir.file("a.tmp");
  frame::os::HeldFile owner, other;
  std::FILE* f = owner.create(path);
  ASSERT_NE(f, nullptr);
  std::fclose(f);  // the stream goes, the hold stays
  EXPECT_EQ(other.take_over(path), Taken::kHeld);
  owner.release();
  ASSERT_EQ(other.take_over(path), Taken::kTaken);
  EXPECT_EQ(owner.take_over(path), Taken::kHeld);

  write_file(dir.file("b.old"), "b");
  EXPECT_FALSE(other.rename(dir.file("b.old"), false));
  EXPECT_EQ(read_file(dir.file("b.old")), "b");
  EXPECT_EQ(other.path(), path);
  ASSERT_TRUE(other.rename(dir.file("a.new"), false));
  EXPECT_EQ(other.path(), dir.file("a.new"));
  ASSERT_TRUE(other.rename(dir.file("b.old"), true));
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"b.old"});
  ASSERT_TRUE(other.remove());
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{});

  // What is no file cannot be told; what is no longer there is gone.
  std::filesystem::create_directory(dir.file("folder"));
  EXPECT_EQ(other.take_over(dir.file("folder")), Taken::kUnknown);
  EXPECT_EQ(other.take_over(dir.file("missing")), Taken::kGone);
}

TEST(Platform, OpenForReadingReadsBytesAsTheyAreAndRefusesAFolder) {
  TempDir dir;
  write_file(dir.file("in.txt"), kAwkward);
  std::FILE* f = frame::os::open_for_reading(dir.file("in.txt"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_all(f), kAwkward);
  std::fclose(f);

  std::filesystem::create_directory(dir.file("folder"));
  EXPECT_EQ(frame::os::open_for_reading(dir.file("folder")), nullptr);
  EXPECT_EQ(frame::os::open_for_reading(dir.file("missing")), nullptr);
}

TEST(Platform, ReplaceFileReplacesAnExistingTarget) {
  TempDir dir;
  const std::string source = dir.file("new.tmp"), target = dir.file("out.txt");
  write_file(source, "new");
  write_file(target, "old");
  ASSERT_TRUE(frame::os::replace_file(source, target));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"out.txt"});

  // Without a source nothing changes.
  EXPECT_FALSE(frame::os::replace_file(source, target));
  EXPECT_EQ(read_file(target), "new");

  // A target that is held open for reading, as viewers hold files: POSIX
  // replaces it at once, Windows refuses, since the reader shares it with
  // nobody for deletion; either way the reader still sees the old bytes.
#ifdef _WIN32
  const bool replaced_while_held = false;
#else
  const bool replaced_while_held = true;
#endif
  write_file(source, "newer");
  std::FILE* reader = std::fopen(target.c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(frame::os::replace_file(source, target), replaced_while_held);
  EXPECT_EQ(read_all(reader), "new");
  std::fclose(reader);
  EXPECT_EQ(read_file(target), replaced_while_held ? "newer" : "new");
}

TEST(Platform, RemoveFile) {
  TempDir dir;
  write_file(dir.file("x"), "x");
  EXPECT_TRUE(frame::os::remove_file(dir.file("x")));
  EXPECT_FALSE(frame::os::remove_file(dir.file("x")));
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{});
}

}  // namespace
