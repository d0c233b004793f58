#include "key_codes.h"

#include <charconv>

namespace tolvane {

namespace {
constexpr std::int32_t kLastFKeyIndex = 43046720;  // 9^8 - 1: "99999999"
}  // namespace

void KeyCode::append(std::int32_t value) {
  auto result = std::to_chars(digits_ + size_, digits_ + sizeof digits_, value);
  size_ = static_cast<std::size_t>(result.ptr - digits_);
}

KeyCode fkey_code(std::int32_t index) {
  KeyCode code;
  if (index >= 0 && index <= kLastFKeyIndex) {
    // The usual range: each place is one digit, 1 to 9, found from the
    // lowest place up and then put in order.
    char places[8];
    std::size_t n = 0;
    for (auto v = static_cast<std::uint32_t>(index); n == 0 || v != 0; v /= 9)
      places[n++] = static_cast<char>('1' + v % 9);
    while (n != 0) code.digits_[code.size_++] = places[--n];
    return code;
  }
  std::int32_t n = index;
  bool written = false;
  for (std::int32_t place = 4782969; place != 0; place /= 9) {
    const std::int32_t q = n / place;
    if (written || q != 0 || (n == 0 && place == 1)) {
      // |q * place| never exceeds |n|, so neither step can overflow.
      code.append(q + 1);
      n -= q * place;
      written = true;
    }
  }
  return code;
}

KeyCode numpad_code(std::int32_t index) {
  KeyCode code;
  code.append(index);
  return code;
}

void KeyCode::carry(char low, char high, char first) {
  std::size_t i = size_;
  while (i != 0 && digits_[i - 1] == high) digits_[--i] = low;
  if (i != 0) {
    ++digits_[i - 1];
    return;
  }
  for (i = size_++; i != 0; --i) digits_[i] = digits_[i - 1];
  digits_[0] = first;
}

void EntryCodes::next(std::int32_t index) {
  // Up to the last F-key index less one, the next code has the same form.
  if (index_ >= 0 && index_ < kLastFKeyIndex && index == index_ + 1) {
    fkey_.step('1', '9', '2');
    numpad_.step('0', '9', '1');
  } else {
    fkey_ = fkey_code(index);
    numpad_ = numpad_code(index);
  }
  index_ = index;
}

std::int32_t fkey_value(std::string_view digits) {
  std::uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    value = value * 9u + static_cast<std::uint32_t>(c - '0') - 1u;
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace tolvane
