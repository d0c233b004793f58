#include "console_win32.h"

#include <cstring>

#include "unicode_win32.h"

namespace frame::os {

ConsoleBuffer::ConsoleBuffer(HANDLE console) : console_(console) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleBuffer::~ConsoleBuffer() { write_out(true); }

// Writes what the buffer holds, up to the last whole UTF-8 sequence unless
// `all`; what is left moves to the front of the buffer.
bool ConsoleBuffer::write_out(bool all) {
  const std::string_view text(pbase(),
                              static_cast<std::size_t>(pptr() - pbase()));
  const std::size_t whole = all ? text.size() : complete_utf8(text);
  const bool ok = show(wide(text.substr(0, whole)));
  const std::size_t rest = text.size() - whole;
  std::memmove(buffer_, pbase() + whole, rest);
  setp(buffer_, buffer_ + sizeof buffer_);
  pbump(static_cast<int>(rest));
  return ok;
}

bool ConsoleBuffer::show(const std::wstring& text) {
  for (std::size_t done = 0; done < text.size();) {
    DWORD written = 0;
    if (WriteConsoleW(console_, text.data() + done,
                      static_cast<DWORD>(text.size() - done), &written,
                      nullptr) == 0 ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
  // The buffer is full: at most three bytes of it stay behind.
  if (!write_out(false)) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ConsoleBuffer::sync() { return write_out(false) ? 0 : -1; }

bool is_console(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace frame::os
