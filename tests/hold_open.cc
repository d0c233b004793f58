// Holds files open the way other programs on Windows do, none of them
// sharing deletion, so that a file held cannot be renamed, replaced or
// removed meanwhile:
//
//   hold_open read PATH MS       a reader: shares reading alone, for MS ms
//   hold_open readwrite PATH MS  a viewer or editor: shares reading and
//                                writing, for MS ms
//   hold_open scan MS FOLDER...  a virus scanner, an indexer or a sync
//                                client: opens every file that appears or
//                                changes in the folders for MS ms, until
//                                it is ended
//   hold_open short PATH         prints the 8.3 short form of PATH
//
// Prints "holding" once the file is open, or once the folders are seen.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

void print(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0,
                                    nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr,
                      nullptr);
  std::printf("%s\n", bytes.c_str());
  std::fflush(stdout);
}

HANDLE open_shared(const wchar_t* path, DWORD share) {
  return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

int hold(const wchar_t* path, DWORD share, DWORD ms) {
  const HANDLE file = open_shared(path, share);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_open: can't open the file (%lu)\n",
                 GetLastError());
    return 1;
  }
  print(L"holding");
  Sleep(ms);
  CloseHandle(file);
  return 0;
}

// What a scanner knows of a file: when it was written, and its size.
using Seen = std::map<std::wstring, std::pair<unsigned long long, DWORD>>;

Seen look(const std::vector<std::wstring>& folders) {
  Seen seen;
  for (const std::wstring& folder : folders) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const unsigned long long written =
          (static_cast<unsigned long long>(found.ftLastWriteTime.dwHighDateTime)
           << 32) |
          found.ftLastWriteTime.dwLowDateTime;
      seen[folder + L"\\" + found.cFileName] = {written, found.nFileSizeLow};
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return seen;
}

[[noreturn]] void scan(DWORD ms, const std::vector<std::wstring>& folders) {
  Seen known = look(folders);
  std::vector<std::pair<HANDLE, ULONGLONG>> held;  // and when to let go
  print(L"holding");
  for (;;) {
    const Seen now = look(folders);
    for (const auto& [path, state] : now) {
      const auto before = known.find(path);
      if (before != known.end() && before->second == state) continue;
      const HANDLE file =
          open_shared(path.c_str(), FILE_SHARE_READ | FILE_SHARE_WRITE);
      if (file != INVALID_HANDLE_VALUE)
        held.emplace_back(file, GetTickCount64() + ms);
    }
    known = now;
    for (auto it = held.begin(); it != held.end();) {
      if (GetTickCount64() < it->second) {
        ++it;
        continue;
      }
      CloseHandle(it->first);
      it = held.erase(it);
    }
    Sleep(1);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"read" && argc == 4)
    return hold(argv[2], FILE_SHARE_READ, std::wcstoul(argv[3], nullptr, 10));
  if (mode == L"readwrite" && argc == 4)
    return hold(argv[2], FILE_SHARE_READ | FILE_SHARE_WRITE,
                std::wcstoul(argv[3], nullptr, 10));
  if (mode == L"scan" && argc >= 4)
    scan(std::wcstoul(argv[2], nullptr, 10),
         std::vector<std::wstring>(argv + 3, argv + argc));
  if (mode == L"short" && argc == 3) {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = GetShortPathNameW(argv[2], path, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4) return 1;
    print(path);
    return 0;
  }
  std::fprintf(stderr,
               "usage: hold_open read|readwrite PATH MS | scan MS FOLDER... | "
               "short PATH\n");
  return 2;
}
