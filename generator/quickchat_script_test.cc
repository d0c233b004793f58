#include "quickchat_script.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace tolvane {
namespace {

// The index is written twice per line, after other writes; its text must
// stay valid all the way through (the sanitizer build checks that).
TEST(QuickchatScript, AssignmentsCarryTheirIndexTwice) {
  test_support::Written file;
  QuickchatScript script(file.buffer());
  using test_support::Padded;
  script.assignment(numpad_code(0), Padded("a"), Padded("b"));
  script.assignment(numpad_code(-2147483647 - 1), Padded(""), Padded(""));
  script.assignment(numpad_code(2147483647), Padded("T"), Padded("W"));
  EXPECT_EQ(file.text(),
            "$qcT[0]=\"a\"; $qcW[0]=\"b\";\r\n"
            "$qcT[-2147483648]=\"\"; $qcW[-2147483648]=\"\";\r\n"
            "$qcT[2147483647]=\"T\"; $qcW[2147483647]=\"W\";\r\n");
}

// T and W as long as padded text may be, both of them, are built in the
// buffer whole, between short lines.
TEST(QuickchatScript, TheLongestAssignmentsAreWrittenWhole) {
  test_support::Written file;
  QuickchatScript script(file.buffer());
  using test_support::Padded;
  const std::string t(frame::kMaxPaddedSize, 't'),
      w(frame::kMaxPaddedSize, 'w');
  script.assignment(numpad_code(1), Padded("a"), Padded("b"));
  script.assignment(numpad_code(2), Padded(t), Padded(w));
  script.assignment(numpad_code(3), Padded("c"), Padded("d"));
  EXPECT_EQ(file.text(),
            "$qcT[1]=\"a\"; $qcW[1]=\"b\";\r\n"
            "$qcT[2]=\"" +
                t + "\"; $qcW[2]=\"" + w +
                "\";\r\n"
                "$qcT[3]=\"c\"; $qcW[3]=\"d\";\r\n");
}

}  // namespace
}  // namespace tolvane
