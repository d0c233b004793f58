/*
 * Holds the F-key and numpad codes to fixed examples, then to one another. F-key codes are read
 * back through fkey_value, whose results on odd input are listed apart. The codes that EntryCodes
 * steps along are compared with freshly formatted ones, so that test relies on the formatting
 * checked before it.
 */
#include "key_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tolvane {
namespace {

TEST(KeyCodes, KnownCodes) {
  // Above 43046720 the top place can need two digits: 43046721 is 9 * 4782969, so 9 + 1 gives "10"
  // before seven "1"s. Below 0 a place can bring its own sign: -5 + 1 gives "-4".
  struct Case {
    std::int32_t index;
    const char* fkey;
    const char* numpad;
  } cases[] = {
      {0, "1", "0"},
      {1, "2", "1"},
      {8, "9", "8"},
      {9, "21", "9"},
      {80, "99", "80"},
      {81, "211", "81"},
      {171, "321", "171"},
      {728, "999", "728"},
      {729, "2111", "729"},
      {43046720, "99999999", "43046720"},
      {-1, "0", "-1"},
      {-5, "-4", "-5"},
      {43046721, "101111111", "43046721"},
      {INT32_MAX, "4499884782", "2147483647"},
      {INT32_MIN, "-447-7-6-6-2-5-6-1", "-2147483648"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fkey_code(c.index).view(), c.fkey) << c.index;
    EXPECT_EQ(numpad_code(c.index).view(), c.numpad) << c.index;
  }
}

TEST(KeyCodes, EveryFKeyCodeReadsBackToItsIndex) {
  // Reading back to n also shows that no two of these indexes share a code.
  for (std::int32_t n = 0; n <= 43046720; ++n) {
    const KeyCode code = fkey_code(n);
    const std::string_view digits = code.view();
    ASSERT_TRUE(digits.size() >= 1 && digits.size() <= 8) << n;
    ASSERT_EQ(digits.find_first_not_of("123456789"), std::string_view::npos)
        << n;
    ASSERT_EQ(fkey_value(digits), n) << digits;
  }
}

TEST(KeyCodes, FKeyValue) {
  struct Case {
    const char* digits;
    std::int32_t value;
  } cases[] = {
      {"321", 171},
      {"1", 0},
      {"11", 0},
      {"10", -1},
      {"", 0},
      {"x2", 0},
      {"21x3", 9},
      {"0", -1},
      {"99999999", 43046720},
      // Past 32 bits the value wraps: 9^10 - 1 is 3486784400 = 2^32 -
      // 808182896.
      {"9999999999", -808182896},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fkey_value(c.digits), c.value) << c.digits;
}

// Stepped codes must equal formatted ones: across every carry of the
// usual range, at both of its ends, and after jumps, repeats and wraps.
TEST(KeyCodes, EntryCodesAgreeWithFormatting) {
  struct Run {
    std::int32_t first;
    std::int32_t count;
  } runs[] = {
      {0, 100000}, {43046700, 40},     {7, 3},      {-3, 6}, {5, 1},
      {5, 1},      {INT32_MAX - 2, 5}, {999999, 3},
  };
  // One object serves all runs, so each run opens with a jump from the index before it or a repeat
  // of it.
  EntryCodes codes;
  for (const Run& run : runs) {
    for (std::int32_t i = 0; i < run.count; ++i) {
      // Added as unsigned because signed overflow is undefined: the run from INT32_MAX - 2 reaches
      // INT32_MIN at i = 3.
      const auto index =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(run.first) +
                                    static_cast<std::uint32_t>(i));
      codes.update(index);
      ASSERT_EQ(codes.fkey().view(), fkey_code(index).view()) << index;
      ASSERT_EQ(codes.numpad().view(), numpad_code(index).view()) << index;
    }
  }
}

}  // namespace
}  // namespace tolvane
