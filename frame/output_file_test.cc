#include "output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "commit.h"
#include "testing/test_support.h"

namespace {

using test_support::list_folder;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The file out.txt in `dir`, holding what an earlier run wrote there.
std::string earlier_target(const TempDir& dir) {
  const std::string target = dir.file("out.txt");
  write_file(target, "earlier\n");
  return target;
}

// Opens `out` for an earlier target in `dir` and writes `text`; returns
// the target.
std::string open_over_earlier(frame::OutputFile& out, const TempDir& dir,
                              std::string_view text) {
  const std::string target = earlier_target(dir);
  EXPECT_TRUE(out.open(target));
  out.buffer().write(text);
  return target;
}

TEST(OutputFile, WritesCrLfForEveryLineFeedAndReplacesTheTarget) {
  TempDir dir;
  frame::OutputFile out;
  const std::string target = open_over_earlier(out, dir, "one\ntwo\r\n\nthree");
  const std::string big(200000, 'b');
  out.buffer().write(big);
  EXPECT_EQ(read_file(target), "earlier\n");  // untouched until commit
  ASSERT_TRUE(out.finish());
  ASSERT_EQ(frame::commit({&out}).failed, nullptr);
  EXPECT_EQ(read_file(target), "one\r\ntwo\r\r\n\r\nthree" + big);
  EXPECT_EQ(list_folder(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, UncommittedLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  std::string target;
  {
    frame::OutputFile out;
    target = open_over_earlier(out, dir, "new\n");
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
  EXPECT_NE(frame::commit({&out}).failed, nullptr);
}

TEST(OutputFile, TwoAtOnceForOneTargetGetTheirOwnTemporaries) {
  TempDir dir;
  const std::string target = dir.file("out.txt");
  frame::OutputFile a, b;
  ASSERT_TRUE(a.open(target));
  ASSERT_TRUE(b.open(target));
  a.buffer().write("a");
  b.buffer().write("b");
  ASSERT_TRUE(a.finish() && b.finish() && !frame::commit({&a}).failed &&
              !frame::commit({&b}).failed);
  EXPECT_EQ(read_file(target), "b");
}

// Every temporary is registered, so that an interruption can remove it:
// one that finds the table full is not made at all.
TEST(OutputFile, AnOutputThatCannotBeRegisteredFailsToOpen) {
  TempDir dir;
  std::vector<std::unique_ptr<frame::OutputFile>> outputs;
  for (int i = 0; i < 16; ++i) {
    outputs.push_back(std::make_unique<frame::OutputFile>());
    ASSERT_TRUE(outputs.back()->open(dir.file("out" + std::to_string(i)))) << i;
  }
  frame::OutputFile one_more;
  EXPECT_FALSE(one_more.open(dir.file("one more")));
  EXPECT_EQ(list_folder(dir.path()).size(), 16u);
  outputs.pop_back();
  EXPECT_TRUE(one_more.open(dir.file("one more")));
}

#ifndef _WIN32
void replace(const std::string& target, const std::string& text) {
  frame::OutputFile out;
  ASSERT_TRUE(out.open(target));
  out.buffer().write(text);
  ASSERT_TRUE(out.finish());
  ASSERT_EQ(frame::commit({&out}).failed, nullptr);
}

mode_t permissions(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(OutputFile, TheReplacementKeepsThePermissionsOfTheTarget) {
  TempDir dir;
  for (const mode_t mode : {0600, 0640, 0664}) {
    const std::string target = earlier_target(dir);
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    replace(target, "new\n");
    EXPECT_EQ(permissions(target), mode) << std::oct << mode;
    EXPECT_EQ(read_file(target), "new\r\n");
  }
}

// Writing to a link changes the file behind it; so does replacing it,
// through relative and absolute links, chains of them (across folders too)
// and a link whose file does not exist yet. The links stay, and no temporary is
// left.
TEST(OutputFile, ALinkedTargetIsReplacedBehindTheLink) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  const std::string real = dir.file("real/out.txt");
  struct Case {
    const char* name;
    std::string link_to;
  } cases[] = {
      {"relative", "real/out.txt"},
      {"absolute", real},
      {"chain", "relative"},
      // Each link of a chain leads on from its own folder.
      {"across", "hops/next"},
  };
  ASSERT_EQ(mkdir(dir.file("hops").c_str(), 0755), 0);
  ASSERT_EQ(symlink("../real/out.txt", dir.file("hops/next").c_str()), 0);
  for (const Case& c : cases) {
    write_file(real, "earlier\n");
    const std::string link = dir.file(c.name);
    ASSERT_EQ(symlink(c.link_to.c_str(), link.c_str()), 0);
    replace(link, c.name);
    EXPECT_TRUE(is_link(link)) << c.name;
    EXPECT_EQ(read_file(real), c.name);
  }
  EXPECT_EQ(list_folder(dir.file("real")), std::vector<std::string>{"out.txt"});

  const std::string dangling = dir.file("dangling");
  ASSERT_EQ(symlink("real/new.txt", dangling.c_str()), 0);
  replace(dangling, "made");
  EXPECT_TRUE(is_link(dangling));
  EXPECT_EQ(read_file(dir.file("real/new.txt")), "made");

  // A loop of links names no file, and cannot be written.
  const std::string loop = dir.file("loop");
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  frame::OutputFile out;
  EXPECT_FALSE(out.open(loop));
  EXPECT_TRUE(is_link(loop));
}

// A limit on the size of this process's files, with the signal that it
// sends ignored, as a full disk sends none: a write that crosses the limit
// is taken in part, and the next one fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes)
      : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  void (*handler_)(int);
  rlimit before_;
};

// A write that the system takes in part fails the output there and then,
// so that a run stops at it, whether it flushes the buffer or goes past
// it; the target keeps its earlier content.
TEST(OutputFile, AWriteTakenInPartFailsAtOnce) {
  static constexpr std::size_t kBuffer = frame::LineBuffer::kBufferSize;
  const struct {
    const char* name;
    void (*write)(frame::OutputFile&);
  } cases[] = {
      // The second flush of the buffer crosses the limit; nothing after it
      // is flushed before the check.
      {"buffered",
       [](frame::OutputFile& out) {
         const std::string piece(1000, 'p');
         for (std::size_t i = 0; i < kBuffer * 9 / 4000; ++i)
           out.buffer().put(piece);
       }},
      {"past the buffer",
       [](frame::OutputFile& out) {
         out.buffer().write(std::string(kBuffer * 9 / 4, 'b'));
       }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    frame::OutputFile out;
    const std::string target = open_over_earlier(out, dir, "");
    {
      const FileSizeLimit limit(kBuffer * 3 / 2);
      c.write(out);
      EXPECT_TRUE(out.failed()) << c.name;
    }
    EXPECT_FALSE(out.finish()) << c.name;
    EXPECT_NE(frame::commit({&out}).failed, nullptr) << c.name;
    EXPECT_EQ(read_file(target), "earlier\n") << c.name;
  }
}
#endif

}  // namespace
