#include "os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "seam.h"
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

// How often each entry of the table of file calls was called, in the
// order of the table.
int file_calls_made[9];

// Each operation that changes a file is one call of the table, which a
// test that fails the N-th call counts on: none reaches the system past
// it, and none is two calls.
TEST(Platform, EachFileOperationIsOneCallOfTheTable) {
  namespace os = frame::os;
  using frame::os::HeldFile;
  os::FileCalls counted = {
      [](HeldFile& file, const std::string& path) {
        ++file_calls_made[0];
        return os::kSystemFileCalls.create(file, path);
      },
      [](HeldFile& file, const std::string& to, bool replace) {
        ++file_calls_made[1];
        return os::kSystemFileCalls.rename_held(file, to, replace);
      },
      [](HeldFile& file) {
        ++file_calls_made[2];
        return os::kSystemFileCalls.remove_held(file);
      },
      [](const std::string& source, const std::string& target) {
        ++file_calls_made[3];
        return os::kSystemFileCalls.replace_file(source, target);
      },
      [](const std::string& source, const std::string& target) {
        ++file_calls_made[4];
        return os::kSystemFileCalls.rename_exclusively(source, target);
      },
      [](const std::string& source, const std::string& target) {
        ++file_calls_made[5];
        return os::kSystemFileCalls.link_file(source, target);
      },
      [](const std::string& path) {
        ++file_calls_made[6];
        return os::kSystemFileCalls.remove_file(path);
      },
      [](std::FILE* file) {
        ++file_calls_made[7];
        return os::kSystemFileCalls.sync_file(file);
      },
      [](const std::string& folder) {
        ++file_calls_made[8];
        os::kSystemFileCalls.sync_folder(folder);
      },
  };
  TempDir dir;
  {
    os::OverriddenFileCalls overridden(counted);
    HeldFile file;
    std::FILE* stream = file.create(dir.file("a"));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(os::sync_file(stream));
    std::fclose(stream);
    EXPECT_TRUE(file.rename(dir.file("b"), false));
    write_file(dir.file("c"), "c");
    EXPECT_TRUE(file.rename(dir.file("c"), true));
    EXPECT_TRUE(file.remove());
    write_file(dir.file("d"), "d");
    EXPECT_NE(os::link_file(dir.file("d"), dir.file("e")), os::Linked::kFailed);
    EXPECT_TRUE(os::rename_exclusively(dir.file("d"), dir.file("f")));
    EXPECT_TRUE(os::replace_file(dir.file("f"), dir.file("g")));
    EXPECT_TRUE(os::remove_file(dir.file("g")));
    os::sync_folder(dir.path());
  }
  EXPECT_EQ(std::vector<int>(file_calls_made, file_calls_made + 9),
            (std::vector<int>{1, 2, 1, 1, 1, 1, 1, 1, 1}));
  // The system's own calls are back.
  EXPECT_TRUE(os::remove_file(dir.file("e")));
  EXPECT_EQ(file_calls_made[6], 1);
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{});
}

}  // namespace
