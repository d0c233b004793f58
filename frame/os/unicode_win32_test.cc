/*
 * Checks the UTF-8 and UTF-16 conversions on fixed strings, then the code that depends on them:
 * path forms, file calls, folder locks and console output. The disk tests work in a temporary
 * folder, and two of them make it the current folder so that relative names resolve there. No test
 * relies on another, but the steps inside the file-call and lock tests build on one another and
 * must keep their order.
 */
#include "unicode_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "console_win32.h"
#include "os.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(UnicodeWin32, Utf8AndUtf16) {
  const std::string text = "Ключ 游戏 主机 Mon Jeu é \U0001F600";
  const std::wstring wide_text = L"Ключ 游戏 主机 Mon Jeu é \U0001F600";
  EXPECT_EQ(frame::os::wide(text), wide_text);
  EXPECT_EQ(frame::os::utf8(wide_text), text);
  EXPECT_EQ(frame::os::wide(""), L"");
  EXPECT_EQ(frame::os::utf8(L""), "");
  // The literal is in two parts because a hex escape takes in all hex digits that follow it, so an
  // adjoining b would become part of the escape. The stray FF byte turns into one U+FFFD and both
  // letters survive.
  EXPECT_EQ(frame::os::wide("a\xFF"
                            "b"),
            L"a\uFFFDb");
  EXPECT_EQ(frame::os::utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}),
            "a\uFFFDb");
}

// The function looks back three bytes at most. For F0 9F 98 it passes two continuation bytes and
// finds, at distance 3, a lead byte of a sequence of 4, so 0 bytes are whole. For x E6 B8 B8 the
// sequence of 3 starts at distance 3 and is complete, so all 4 count. Four continuation bytes show
// no lead byte within reach, and the text counts as whole.
TEST(UnicodeWin32, CompleteUtf8) {
  struct Case {
    std::string text;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xD0", 1},
      {"a\xD0\x9A", 3},
      {"\xE6\xB8", 0},
      {"x\xE6\xB8\xB8", 4},
      {"\xF0\x9F\x98", 0},
      {"\xF0\x9F\x98\x80", 4},
      {"\x9A\x9A\x9A\x9A", 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::os::complete_utf8(c.text), c.whole) << c.text;
}

TEST(UnicodeWin32, OnlyLongPathsTakeTheLongForm) {
  const std::string long_name(300, 'x');
  const std::wstring wide_long(300, L'x');
  const std::wstring cwd = fs::current_path().wstring();
  struct Case {
    std::string path;
    std::wstring system;
  } cases[] = {
      {"C:\\Host\\Tolvane\\Tolvane.cs", L"C:\\Host\\Tolvane\\Tolvane.cs"},
      {"..\\scripts/quickchat.cs", L"..\\scripts/quickchat.cs"},
      {"NUL", L"NUL"},
      {"C:\\" + long_name, L"\\\\?\\C:\\" + wide_long},
      {"C:/Host/./Tolvane/../" + long_name, L"\\\\?\\C:\\Host\\" + wide_long},
      {long_name + "\\Тест", L"\\\\?\\" + cwd + L"\\" + wide_long + L"\\Тест"},
      {"\\\\server\\share\\" + long_name,
       L"\\\\?\\UNC\\server\\share\\" + wide_long},
      {"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + wide_long},
      // The plain calls take 259 characters and the terminating zero;
      // 260 are already too long for them.
      {"C:\\" + std::string(256, 'y'), L"C:\\" + std::wstring(256, L'y')},
      {"C:\\" + std::string(257, 'y'),
       L"\\\\?\\C:\\" + std::wstring(257, L'y')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::os::system_path(c.path), c.system) << c.path;
}

// Every file call of the platform layer, on names beyond any code page and
// on paths beyond 260 characters, absolute and relative.
TEST(UnicodeWin32, FileCallsTakeAnyNameAndAnyLength) {
  test_support::TempDir dir;
  // The loop counts UTF-8 bytes: 13 at first and 20 more each round make 313 after 15 rounds. That
  // is only 230 UTF-16 units, the measure of the path limit, so the folder in front and the file
  // name behind add to the length that counts.
  std::string deep = "游戏 主机";
  while (deep.size() < 300) deep += "\\Ключ Mon Jeu é";
  const std::string folders[] = {dir.file("Ключ"), dir.file("游戏 主机"),
                                 dir.file(deep), deep};
  const test_support::InFolder in_dir(dir.path());
  for (const std::string& folder : folders) {
    fs::create_directories(fs::path(frame::os::system_path(folder)));
    const std::string target = folder + "\\定义.txt", temp = target + ".tmp";
    // The last two entries name the same folder, absolute and relative, so the final round finds
    // the target absent only because the round before removed it.
    EXPECT_EQ(frame::os::target_kind(target), frame::os::TargetKind::kAbsent)
        << folder;
    using Result = frame::os::FolderLock::Result;
    frame::os::FolderLock lock;
    ASSERT_EQ(lock.prepare(folder), Result::kReady) << folder;
    EXPECT_EQ(lock.take(0), Result::kTaken) << folder;
    frame::os::HeldFile file;
    std::FILE* out = file.create(temp);
    ASSERT_NE(out, nullptr) << folder;
    EXPECT_GE(std::fputs("\"Hi\" \"Привет\"\n", out), 0);
    EXPECT_TRUE(frame::os::sync_file(out)) << folder;
    EXPECT_EQ(std::fclose(out), 0);
    const auto names = frame::os::names_in_folder(folder, "定义.txt.");
    ASSERT_TRUE(names) << folder;
    EXPECT_EQ(*names, std::vector<std::string>{"定义.txt.tmp"}) << folder;
    // Both renames go through the held file after its stream is closed: the hold outlasts the
    // stream and follows the file to its new name, until release() ends it.
    EXPECT_TRUE(file.rename(target + ".new", false)) << folder;
    EXPECT_TRUE(file.rename(target, true)) << folder;
    EXPECT_EQ(frame::os::target_kind(target), frame::os::TargetKind::kFile)
        << folder;
    file.release();
    EXPECT_TRUE(frame::os::rename_exclusively(target, target + ".old"));
    // The link gives the file a second name, so removing the .old name below leaves the content
    // readable under the target.
    EXPECT_EQ(frame::os::link_file(target + ".old", target),
              frame::os::Linked::kLinked)
        << folder;
    EXPECT_TRUE(frame::os::remove_file(target + ".old")) << folder;
    EXPECT_FALSE(frame::os::exists(target + ".old")) << folder;
    EXPECT_TRUE(frame::os::exists(target)) << folder;
    std::FILE* in = frame::os::open_for_reading(target);
    ASSERT_NE(in, nullptr) << folder;
    char line[64] = {};
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "\"Hi\" \"Привет\"\n") << folder;
    std::fclose(in);
    ASSERT_EQ(file.take_over(target), frame::os::HeldFile::Taken::kTaken)
        << folder;
    EXPECT_TRUE(file.remove()) << folder;
    EXPECT_FALSE(frame::os::remove_file(target)) << folder;
    EXPECT_EQ(frame::os::open_for_reading(target), nullptr) << folder;
  }
}

// A read-only file is refused when the output is opened, before the run
// has done any work, as a folder is.
TEST(UnicodeWin32, ReadOnlyTargetsAndFoldersAreRefused) {
  test_support::TempDir dir;
  const std::string file = dir.file("Ключ.txt");
  test_support::write_file(file, "x");
  EXPECT_EQ(frame::os::target_kind(file), frame::os::TargetKind::kFile);
  ASSERT_TRUE(SetFileAttributesW(frame::os::system_path(file).c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(frame::os::target_kind(file), frame::os::TargetKind::kRefused);
  // Windows refuses to delete a file marked read-only, so the mark is cleared before the temporary
  // folder goes out of scope.
  SetFileAttributesW(frame::os::system_path(file).c_str(),
                     FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(frame::os::target_kind(dir.path()),
            frame::os::TargetKind::kRefused);
}

// A folder's lock is the same however the folder is named: by its full
// path, relative to the current folder, in another letter case, with
// forward slashes; runs started in each of these ways take turns.
TEST(UnicodeWin32, AFolderHasOneLockHoweverItIsNamed) {
  test_support::TempDir dir;
  fs::create_directory(fs::path(frame::os::system_path(dir.file("Tool"))));
  const test_support::InFolder in_dir(dir.path());
  std::string upper = dir.file("TOOL"), slashes = dir.file("Tool");
  for (char& c : slashes)
    if (c == '\\') c = '/';
  const std::string names[] = {dir.file("Tool"), "Tool", ".\\Tool\\", upper,
                               slashes};
  frame::os::FolderLock first;
  ASSERT_EQ(first.prepare(names[0]), frame::os::FolderLock::Result::kReady);
  ASSERT_EQ(first.take(0), frame::os::FolderLock::Result::kTaken);
  // Each spelling is only prepared and its identity compared. Trying to take the lock would prove
  // nothing here, since this thread already owns the mutex and would be granted it again.
  for (const std::string& name : names) {
    frame::os::FolderLock other;
    ASSERT_EQ(other.prepare(name), frame::os::FolderLock::Result::kReady)
        << name;
    EXPECT_EQ(other.identity(), first.identity()) << name;
  }
  frame::os::FolderLock other;
  ASSERT_EQ(other.prepare("Tool"), frame::os::FolderLock::Result::kReady);
  EXPECT_EQ(other.take(0), frame::os::FolderLock::Result::kTaken)
      << "a mutex is the thread's own, so the same thread takes it again";
}

// A console that keeps what it is shown.
class RecordingConsole : public frame::os::ConsoleBuffer {
 public:
  // No real console is needed, because show() is overridden and never uses a handle.
  RecordingConsole() : ConsoleBuffer(INVALID_HANDLE_VALUE) {}
  std::wstring shown;

 protected:
  bool show(const std::wstring& text) override {
    shown += text;
    return true;
  }
};

// The buffer under a console stream is shown whenever it is full: a
// character whose bytes it cuts there waits for the rest of them, and is
// shown whole, at every offset, in one long write or in many short ones.
TEST(ConsoleWin32, CharactersCutAtTheBufferEndAreShownWhole) {
  for (const char* character : {"é", "游", "\U0001F600"}) {
    std::string text;
    // An x before each six characters shifts where the cuts fall. With the four-byte character a
    // group is 25 bytes, and the five-byte writes below end after 0, 1, 2, 3 and 0 bytes of a
    // character.
    for (int i = 0; text.size() < 5000; ++i) text += i % 7 ? character : "x";
    RecordingConsole whole, pieces;
    std::ostream out(&whole), in_pieces(&pieces);
    out << text;
    // Shows what is still in the buffer; without it the end of the text would be missing from the
    // comparison.
    out.flush();
    for (std::size_t at = 0; at < text.size(); at += 5)
      in_pieces << text.substr(at, 5);
    in_pieces.flush();
    EXPECT_TRUE(whole.shown == frame::os::wide(text)) << character;
    EXPECT_TRUE(pieces.shown == frame::os::wide(text)) << character;
  }
}

}  // namespace
