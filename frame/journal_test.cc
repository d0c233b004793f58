#include "journal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using frame::Suffix;

TEST(Journal, EveryStagedNameReadsBackAsItsTokenAndSuffix) {
  for (Suffix suffix : {Suffix::kTmp, Suffix::kNew, Suffix::kOld}) {
    const std::string name =
        frame::staged_name("Map.txt", "0123456789ab", suffix);
    const auto parsed = frame::parse_staged_name(name, "Map.txt");
    ASSERT_TRUE(parsed) << name;
    EXPECT_EQ(parsed->token, "0123456789ab");
    EXPECT_EQ(parsed->suffix, suffix);
  }
  EXPECT_EQ(frame::staged_name("q.cs", "00000000000f", Suffix::kNew),
            "q.cs.00000000000f.new");
}

// Names of every other form beside an output are a user's own.
TEST(Journal, OtherNamesAreNoStagedNames) {
  for (const char* name : {
           "Map.txt.0123456789AB.tmp",   // uppercase is no token digit
           "Map.txt.0123456789ag.old",   // nor any other letter
           "Map.txt.mybackup2024.tmp",   // a user's backup
           "Map.txt.0123456789a.tmp",    // a digit short
           "Map.txt.0123456789abc.tmp",  // a digit more
           "Map.txt.0123456789ab.bak",   // another stage
           "Map.txt.0123456789ab.tmp.x", "Map.txt-0123456789ab.tmp",
           "Other.txt.0123456789ab.tmp",  // beside another file
       })
    EXPECT_FALSE(frame::parse_staged_name(name, "Map.txt")) << name;
}

}  // namespace
