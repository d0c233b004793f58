// Holds a file open the way viewers and editors on Windows do: for
// reading, sharing reading and writing with others but not deletion, so
// that the file cannot be renamed or replaced while it is held.
//
//   hold_open PATH SECONDS
//
// Prints "holding" once the file is open, then holds it for SECONDS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: hold_open PATH SECONDS\n");
    return 2;
  }
  const HANDLE file =
      CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_open: can't open %s\n", argv[1]);
    return 1;
  }
  std::printf("holding\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::atoi(argv[2])) * 1000);
  CloseHandle(file);
  return 0;
}
