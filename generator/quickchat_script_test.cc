#include "quickchat_script.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/commit.h"
#include "testing/test_support.h"

namespace tolvane {
namespace {

// The index is written twice per line, after other writes; its text must
// stay valid all the way through (the sanitizer build checks that).
TEST(QuickchatScript, AssignmentsCarryTheirIndexTwice) {
  test_support::TempDir dir;
  frame::OutputFile file;
  ASSERT_TRUE(file.open(dir.file("quickchat.cs")));
  QuickchatScript script(file);
  script.assignment(numpad_code(0), "a", "b");
  script.assignment(numpad_code(-2147483647 - 1), "", "");
  script.assignment(numpad_code(2147483647), "T", "W");
  ASSERT_TRUE(file.finish() && frame::commit({&file}).failed == nullptr);
  EXPECT_EQ(test_support::read_file(dir.file("quickchat.cs")),
            "$qcT[0]=\"a\"; $qcW[0]=\"b\";\r\n"
            "$qcT[-2147483648]=\"\"; $qcW[-2147483648]=\"\";\r\n"
            "$qcT[2147483647]=\"T\"; $qcW[2147483647]=\"W\";\r\n");
}

// A line too long to be built in the buffer goes piece by piece, the same
// bytes; the lines beside it are built in the buffer.
TEST(QuickchatScript, AssignmentsLongerThanTheBufferAreTheSame) {
  test_support::TempDir dir;
  frame::OutputFile file;
  ASSERT_TRUE(file.open(dir.file("quickchat.cs")));
  QuickchatScript script(file);
  const std::string t(40000, 't'), w(30000, 'w');
  script.assignment(numpad_code(1), "a", "b");
  script.assignment(numpad_code(2), t, w);
  script.assignment(numpad_code(3), "c", "d");
  ASSERT_TRUE(file.finish() && frame::commit({&file}).failed == nullptr);
  EXPECT_EQ(test_support::read_file(dir.file("quickchat.cs")),
            "$qcT[1]=\"a\"; $qcW[1]=\"b\";\r\n"
            "$qcT[2]=\"" +
                t + "\"; $qcW[2]=\"" + w +
                "\";\r\n"
                "$qcT[3]=\"c\"; $qcW[3]=\"d\";\r\n");
}

}  // namespace
}  // namespace tolvane
