// The key code conversions on any index and any digits. Inside 0 to
// 43046720 the F-key code must read back to its index; everywhere the
// numpad code is the decimal form, and reading digits back wraps as 32-bit
// two's complement without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "generator/key_codes.h"

using fuzz_support::check;

namespace {

constexpr std::int32_t kLastCode = 43046720;  // 9^8 - 1

void check_index(std::int32_t n) {
  const tolvane::KeyCode code = tolvane::fkey_code(n);
  const std::string_view fkeys = code.view();
  check(tolvane::numpad_code(n).view() == std::to_string(n),
        "the numpad code is the decimal form");
  check(!fkeys.empty() && fkeys.size() <= 18, "F-key code length");
  if (n < 0 || n > kLastCode) return;
  check(fkeys.size() <= 8, "at most eight F-keys");
  check(fkeys.find_first_not_of("123456789") == std::string_view::npos,
        "F-key codes hold only the digits 1 to 9");
  check(fkeys.size() == 1 || fkeys[0] != '1', "no leading place of value 0");
  check(tolvane::fkey_value(fkeys) == n, "fkey_value(fkey_code(n)) == n");
}

// Each digit d makes value * 9 + (d - 1), modulo 2^32.
std::int32_t model_value(std::string_view text) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = (value * 9 + static_cast<std::uint64_t>(c - '0') + 0xFFFFFFFFu) %
            (1ULL << 32);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size >= 4) {
    std::uint32_t raw;
    std::memcpy(&raw, data, 4);
    const auto n = static_cast<std::int32_t>(raw);
    check_index(n);
    // The same bits folded into the range that has F-key codes, and the
    // codes' edges around it.
    check_index(static_cast<std::int32_t>(raw % (kLastCode + 1u)));
    check_index(kLastCode - static_cast<std::int32_t>(raw % 64u));
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check(tolvane::fkey_value(text) == model_value(text),
        "reading digits back wraps as 32-bit two's complement");
  return 0;
}
