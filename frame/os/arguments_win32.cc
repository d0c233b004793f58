#include "arguments.h"

#include <windows.h>

#include <iostream>
#include <optional>

#include "console_win32.h"
#include "unicode_win32.h"

// The C runtime's own splitting of the wide command line, the one that
// gives a wide main its argv by the rules that split argv for main.
// msvcrt.dll exports it; MinGW's public headers do not declare it.
struct StartupInfo {
  int new_mode;  // for _set_new_mode: 0, as the runtime has it by default
};
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env,
                              int expand_wildcards, StartupInfo* info);

namespace frame {

namespace {

// Puts a console buffer under a stream whose handle is a console, and the
// stream's own buffer back when the program ends.
class ConsoleStream {
 public:
  ConsoleStream(std::ostream& stream, DWORD handle)
      : stream_(stream), console_(GetStdHandle(handle)) {
    if (!is_console(console_)) return;
    buffer_.emplace(console_);
    stream_.flush();
    own_buffer_ = stream_.rdbuf(&*buffer_);
    // Every output reaches the console at once, as it did before, so that
    // standard output and standard error keep their order there.
    stream_.setf(std::ios::unitbuf);
  }
  ~ConsoleStream() {
    if (own_buffer_ == nullptr) return;
    stream_.flush();
    stream_.rdbuf(own_buffer_);
  }
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

 private:
  std::ostream& stream_;
  HANDLE console_;
  std::optional<ConsoleBuffer> buffer_;
  std::streambuf* own_buffer_ = nullptr;
};

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
  int wide_argc = 0;
  wchar_t** wide_argv = nullptr;
  wchar_t** environment = nullptr;
  StartupInfo info{0};
  // No wildcards are expanded, as in argv.
  if (__wgetmainargs(&wide_argc, &wide_argv, &environment, 0, &info) < 0 ||
      wide_argv == nullptr)
    return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(wide_argc));
  for (int i = 0; i < wide_argc; ++i) args.push_back(utf8(wide_argv[i]));
  return args;
}

void show_utf8_on_console() {
  // Made once, on the first call, after the standard streams, and so
  // undone before they are flushed for the last time.
  static ConsoleStream out(std::cout, STD_OUTPUT_HANDLE);
  static ConsoleStream err(std::cerr, STD_ERROR_HANDLE);
}

}  // namespace frame
