// UTF-8 text shown on a Windows console. Windows only.
#pragma once

#include <windows.h>

#include <streambuf>
#include <string>

namespace frame::os {

// A stream buffer that writes UTF-8 text to a console as UTF-16, with
// WriteConsoleW, so that the console shows every character whatever its
// code page. Text reaches the console at every sync; a UTF-8 sequence cut
// at the end of what was written waits there for the rest of it.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console);
  ~ConsoleBuffer() override;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

  // Shows UTF-16 text on the console; false when the console fails it.
  virtual bool show(const std::wstring& text);

 private:
  bool write_out(bool all);

  HANDLE console_;
  char buffer_[1024];
};

// True when `handle` is a console rather than a file or a pipe.
bool is_console(HANDLE handle);

}  // namespace frame::os
