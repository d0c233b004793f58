#include "unicode_win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
  EXPECT_EQ(frame::os::wide("a\xFF"
                            "b"),
            L"a\uFFFDb");
  EXPECT_EQ(frame::os::utf8(std::wstring{L'a', wchar_t(0xD800), L'b'}),
            "a\uFFFDb");
}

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
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame::os::system_path(c.path), c.system) << c.path;
}

// Every file call of the platform layer, on names beyond any code page and
// on paths beyond 260 characters, absolute and relative.
TEST(UnicodeWin32, FileCallsTakeAnyNameAndAnyLength) {
  test_support::TempDir dir;
  std::string deep = "游戏 主机";
  while (deep.size() < 300) deep += "\\Ключ Mon Jeu é";
  const std::string folders[] = {dir.file("Ключ"), dir.file("游戏 主机"),
                                 dir.file(deep), deep};
  const test_support::InFolder in_dir(dir.path());
  for (const std::string& folder : folders) {
    fs::create_directories(fs::path(frame::os::system_path(folder)));
    const std::string target = folder + "\\定义.txt", temp = target + ".tmp";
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
    EXPECT_TRUE(file.rename(target + ".new", false)) << folder;
    EXPECT_TRUE(file.rename(target, true)) << folder;
    EXPECT_EQ(frame::os::target_kind(target), frame::os::TargetKind::kFile)
        << folder;
    file.release();
    EXPECT_TRUE(frame::os::rename_exclusively(target, target + ".old"));
    EXPECT_TRUE(frame::os::link_file(target + ".old", target)) << folder;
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

}  // namespace
