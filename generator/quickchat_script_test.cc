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

}  // namespace
}  // namespace tolvane
