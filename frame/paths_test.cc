/*
 * Checks the functions that split and join paths as text; nothing here touches the file system, so
 * the folders named need not exist. Two tests run tables of rows and two check single calls. Paths
 * written with backslashes go through native_path, inputs and expected results alike, so that one
 * set of rows serves each kSeparator.
 */
#include "paths.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace {

using test_support::native_path;

TEST(Paths, ProgramAndParentDirectories) {
  struct Case {
    // All three texts are in the table's notation; an empty program or parent stands for the root.
    const char* invocation;
    const char* program;
    const char* parent;
  } cases[] = {
      {"Tolvane", ".", ".."},
      {"C:\\A\\B\\Tolvane.exe", "C:\\A\\B", "C:\\A"},
      {"C:\\Tools\\Chat\\Tolvane.exe", "C:\\Tools\\Chat", "C:\\Tools"},
      {"Chat\\Tolvane.exe", "Chat", "."},
      {".\\Tolvane.exe", ".", ".."},
      {"..\\Tolvane.exe", "..", "..\\.."},
      {"..\\..\\Tolvane.exe", "..\\..", "..\\..\\.."},
      {"Host\\.\\Tolvane.exe", "Host\\.", "Host\\.."},
      {"C:\\Tolvane.exe", "C:", "C:"},
      {"\\Tolvane", "", ""},
      {"\\host\\Tolvane", "\\host", ""},
      // A doubled or tripled separator is one: the parent is not the
      // program's own folder.
      {"Host\\Tolvane\\\\Tolvane.exe", "Host\\Tolvane", "Host"},
      {".\\Tolvane\\\\Tolvane", ".\\Tolvane", "."},
      {"A\\\\B\\Tolvane", "A\\\\B", "A"},
      {"C:\\\\Tolvane.exe", "C:", "C:"},
      {"\\\\Tolvane", "", ""},
      {"Host\\Tolvane\\\\\\Tolvane.exe", "Host\\Tolvane", "Host"},
      // The forward slash separates on Windows too, alone or mixed with
      // the backslash; what it separates is kept as written.
      {"Tolvane/Tolvane.exe", "Tolvane", "."},
      {"C:/Host/Tolvane/Tolvane.exe", "C:/Host/Tolvane", "C:/Host"},
      {"C:\\Host/Tolvane\\Tolvane.exe", "C:\\Host/Tolvane", "C:\\Host"},
      {"Host\\Tolvane/\\Tolvane.exe", "Host\\Tolvane", "Host"},
      {"./Tolvane.exe", ".", ".."},
      {"../Tolvane.exe", "..", "..\\.."},
      {"Host/./Tolvane.exe", "Host/.", "Host/.."},
      {"C:/Tolvane.exe", "C:", "C:"},
  };
  for (const Case& c : cases) {
    const std::string invocation = native_path(c.invocation);
    EXPECT_EQ(frame::program_directory(invocation), native_path(c.program))
        << c.invocation;
    // parent_directory starts from program_directory's result, so a wrong cut there tends to fail
    // both checks of a row. For "Host/./Tolvane.exe" the directory is "Host/.", whose last part
    // "." becomes "..", giving "Host/..".
    EXPECT_EQ(frame::parent_directory(invocation), native_path(c.parent))
        << c.invocation;
  }
}

// The folder that holds a path, as a path that names it: at a root the
// root itself, never the empty text nor the drive's current folder.
TEST(Paths, FolderOfAPath) {
  const struct {
    const char* path;
    const char* folder;
    const char* beside;  // of "x"
  } cases[] = {
      {"Tolvane", ".", "x"},
      {"Host\\Tolvane\\Tolvane", "Host\\Tolvane", "Host\\Tolvane\\x"},
      {"Host\\Tolvane\\\\Tolvane", "Host\\Tolvane", "Host\\Tolvane\\\\x"},
      {"\\Tolvane", "\\", "\\x"},
      {"\\\\Tolvane", "\\", "\\\\x"},
      {"C:\\Tolvane.exe", "C:\\", "C:\\x"},
      {"C:\\Host\\Tolvane.exe", "C:\\Host", "C:\\Host\\x"},
      {"..\\scripts\\quickchat.cs", "..\\scripts", "..\\scripts\\x"},
  };
  for (const auto& c : cases) {
    // For "\\\\Tolvane" the last separator is at 1 and stepping back over the doubled one ends at
    // 0, so one character is kept: the root.
    EXPECT_EQ(frame::folder_of(native_path(c.path)), native_path(c.folder))
        << c.path;
    // Unlike folder_of, beside keeps doubled separators, as it cuts right after the last one and
    // does not step back.
    EXPECT_EQ(frame::beside(native_path(c.path), "x"), native_path(c.beside))
        << c.path;
  }
}

TEST(Paths, BaseName) {
  EXPECT_EQ(frame::base_name(native_path("C:\\A\\B\\Tolvane.exe")),
            "Tolvane.exe");
  EXPECT_EQ(frame::base_name("Brimmet"), "Brimmet");
  // Needs no native_path: the forward slash separates on either system.
  EXPECT_EQ(frame::base_name("C:/A/B/Tolvane.exe"), "Tolvane.exe");
  EXPECT_EQ(frame::base_name(native_path("Tools/Chat\\Brimmet.exe")),
            "Brimmet.exe");
  // The cut is at 5 and the text has 6 characters, so the name starts at its very end and is
  // empty.
  EXPECT_EQ(frame::base_name(native_path("Tools\\")), "");
  EXPECT_EQ(frame::base_name(""), "");
}

TEST(Paths, ComposeJoinsWithOneSeparatorAndChangesNothing) {
  EXPECT_EQ(frame::compose_path(".", "Brimmet.txt"),
            native_path(".\\Brimmet.txt"));
  EXPECT_EQ(frame::compose_path("..", native_path("scripts\\quickchat.cs")),
            native_path("..\\scripts\\quickchat.cs"));
  // A directory that already ends in a separator gets a second one.
  EXPECT_EQ(frame::compose_path(native_path("C:\\Tools\\"), "Tolvane.cs"),
            native_path("C:\\Tools\\\\Tolvane.cs"));
  // The empty directory is what program_directory gives for the root, and it must compose to a
  // path in the root.
  EXPECT_EQ(frame::compose_path("", "Tolvane.cs"), native_path("\\Tolvane.cs"));
  EXPECT_EQ(frame::compose_path(native_path("Ab\\Cd"), "MapFKeys", "html"),
            native_path("Ab\\Cd\\MapFKeys.html"));
  // 5000 for the directory, 1 for the separator and 1 for the name: nothing is cut short.
  const std::string long_dir(5000, 'd');
  EXPECT_EQ(frame::compose_path(long_dir, "x").size(), 5002u);
}

}  // namespace
