// The two key sequences that call up a quickchat by its index.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolvane {

// A key code as text; it fits in 24 characters for any 32-bit index (the
// F-key code of the lowest index, 18 characters long, is among the longest).
class KeyCode {
 public:
  std::string_view view() const { return {digits_, size_}; }

  // The text at the start of a block that may be read whole, so that it
  // can be copied in one fixed-size move; the rest of the block is zeros.
  const char (&block() const)[24] { return digits_; }

 private:
  friend KeyCode fkey_code(std::int32_t index);
  friend KeyCode numpad_code(std::int32_t index);
  friend class EntryCodes;
  void append(std::int32_t value);
  // The code of the next index, for codes whose places run from `low` to
  // `high` and that gain a place of value 1, `first`, when all of them
  // carry: F-key codes of 0 to 43046719 and decimal codes of 0 or more.
  // Mostly the last place alone goes up, which is done here in line.
  void step(char low, char high, char first) {
    char& last = digits_[size_ - 1];
    if (last != high)
      ++last;
    else
      carry(low, high, first);
  }
  void carry(char low, char high, char first);

  char digits_[24] = {};
  std::size_t size_ = 0;
};

// The index in base 9, most significant place first, each place value v
// written as the digit v + 1 (the function keys F1 to F9), eight places at
// most and no leading places of value 0: 0 gives "1", 171 gives "321".
// Outside 0 to 43046720 the rule still yields text, such as "0" for -1.
KeyCode fkey_code(std::int32_t index);

// The index in decimal, as typed on the numeric keypad.
KeyCode numpad_code(std::int32_t index);

// Both codes of the entry index, which mostly goes up by one from entry to
// entry: then the codes are stepped on, which is cheaper than formatting
// them anew; any other index is formatted.
class EntryCodes {
 public:
  void update(std::int32_t index) {
    if (index != index_) next(index);
  }
  const KeyCode& fkey() const { return fkey_; }
  const KeyCode& numpad() const { return numpad_; }

 private:
  void next(std::int32_t index);

  KeyCode fkey_ = fkey_code(0), numpad_ = numpad_code(0);
  std::int32_t index_ = 0;
};

// The value of F-key digits, read back: each digit d makes the value
// value * 9 + (d - 1), wrapping as 32-bit two's complement; the digit 0
// counts as -1. Reading stops at the first character that is no digit.
std::int32_t fkey_value(std::string_view digits);

}  // namespace tolvane
