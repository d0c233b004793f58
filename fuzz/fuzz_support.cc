#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace fuzz_support {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\n", what);
  std::abort();
}

namespace {

Host make_host() {
  std::string pattern =
      (fs::temp_directory_path() / "quickchat-fuzz-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr, "cannot make the host folder");
  Host h{pattern, pattern + "/tool", pattern + "/scripts"};
  fs::create_directory(h.tool);
  fs::create_directory(h.scripts);
  // The host folder goes when the fuzzer ends normally.
  static std::string to_remove = h.root;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(to_remove, ignored);
  });
  return h;
}

}  // namespace

const Host& host() {
  static const Host h = make_host();
  return h;
}

std::vector<std::string> model_lines(std::string_view content) {
  constexpr std::size_t kMax = 2046;
  std::string text;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
      continue;
    text += content[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin) + 1;
    for (std::size_t at = begin; at < end; at += kMax)
      lines.push_back(text.substr(at, std::min(kMax, end - at)));
    begin = end;
  }
  return lines;
}

std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace fuzz_support
