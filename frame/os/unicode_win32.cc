#include "unicode_win32.h"

#include <windows.h>

#include <climits>

namespace frame::os {

namespace {

// Longer paths, counted with their terminating zero, need the \\?\ form.
constexpr std::size_t kPlainPathLimit = MAX_PATH;

bool has_prefix(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::wstring full_path(const std::wstring& path) {
  std::wstring full(kPlainPathLimit, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(
        path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return std::wstring();
    if (n < full.size()) {
      full.resize(n);
      return full;
    }
    full.resize(n);  // n counts the terminating zero when it did not fit
  }
}

// A text that does not fit the system's int count, or that the system
// cannot convert, becomes the empty text, which names no file: the call
// that uses it fails, as it should, instead of working on part of it.
std::wstring wide(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), n) != n)
    return std::wstring();
  return text;
}

std::string utf8(std::wstring_view wide) {
  if (wide.empty() || wide.size() > INT_MAX) return std::string();
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n,
                          nullptr, nullptr) != n)
    return std::string();
  return text;
}

std::size_t complete_utf8(std::string_view text) {
  // A lead byte among the last three whose sequence reaches past the end.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further
    const std::size_t length = byte >= 0xF0   ? 4
                               : byte >= 0xE0 ? 3
                               : byte >= 0xC0 ? 2
                                              : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

std::wstring system_path(std::string_view utf8) {
  std::wstring path = wide(utf8);
  if (has_prefix(path, L"\\\\?\\") || has_prefix(path, L"\\\\.\\")) return path;
  std::wstring full = full_path(path);
  if (full.size() < kPlainPathLimit || has_prefix(full, L"\\\\.\\"))
    return path;
  // A network path \\server\share\... becomes \\?\UNC\server\share\....
  if (has_prefix(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace frame::os
