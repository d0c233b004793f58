/*
 * Gives the fuzz targets folders to run in and the texts to expect there, worked out by plain
 * loops. model_lines() has model_text() decode the content first, so that byte order marks and
 * UTF-16 are gone before any rule about lines applies; crlf() then gives such lines the form they
 * have in output files. The folders are made on the first call of host() and shared from then on,
 * so files of one input are still there for the next.
 */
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
  // abort() runs no atexit handlers, so the host folder stays on disk after a failure.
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
  // The handler can capture nothing, so it reads the path from a static, which was constructed
  // before this registration and is therefore destroyed only after the handler has run.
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

namespace {

void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  const int trail = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(kLead[trail] | (c >> (6 * trail)));
  for (int k = trail - 1; k >= 0; --k)
    out += static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
}

std::string model_utf16(std::string_view bytes, bool big_endian) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? a * 256u + b : b * 256u + a);
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t u = units[i];
    const bool high = u >= 0xD800 && u < 0xDC00,
               low = u >= 0xDC00 && u < 0xE000;
    // D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A high surrogate without a low one
    // is replaced alone, and the next unit is read afresh.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      append_utf8(text,
                  0x10000 + (u - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
      ++i;
    } else {
      append_utf8(text, high || low ? 0xFFFD : u);
    }
  }
  if (bytes.size() % 2 != 0) append_utf8(text, 0xFFFD);
  return text;
}

}  // namespace

std::string model_text(std::string_view content) {
  if (content.substr(0, 3) == "\xEF\xBB\xBF")
    return std::string(content.substr(3));
  if (content.substr(0, 2) == "\xFF\xFE")
    return model_utf16(content.substr(2), false);
  if (content.substr(0, 2) == "\xFE\xFF")
    return model_utf16(content.substr(2), true);
  return std::string(content);
}

std::vector<std::string> model_lines(std::string_view content) {
  constexpr std::size_t kMax = 2046;
  const std::string decoded = model_text(content);
  std::string text;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    // Looks at the decoded text, not at the result, so "\r\r\n" loses one carriage return and
    // keeps the other.
    if (decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n')
      continue;
    text += decoded[i];
  }
  // With a line feed at the very end, the find() below cannot fail.
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find('\n', begin) + 1;
    // The line feed counts towards the limit: 2046 characters and a line feed give a full piece
    // and then "\n" alone.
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
