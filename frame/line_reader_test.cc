#include "line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> lines_of(const std::string& content) {
  test_support::TempDir dir;
  const std::string path = dir.file("input");
  test_support::write_file(path, content);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  frame::LineReader reader(in);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.failed());
  std::fclose(in);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LineEnds) {
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\rb\r\r\n", {"a\rb\r\n"}},
      {"\r", {"\r\n"}},
      {"last", {"last\n"}},
      {"a\n\n", {"a\n", "\n"}},
      {"nul\0byte\n\x1a\xff\n"s, {"nul\0byte\n"s, "\x1a\xff\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.content), c.lines);
}

TEST(LineReader, LongLinesArriveInPiecesOf2046Bytes) {
  const std::string x2046(2046, 'x'), x2045(2045, 'x');
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {x2046 + "\n", {x2046, "\n"}},
      {x2045 + "\n", {x2045 + "\n"}},
      {x2045 + "\r\n", {x2045 + "\n"}},
      {x2046 + "\r\n", {x2046, "\n"}},
      {x2046 + x2046 + "yz\n", {x2046, x2046, "yz\n"}},
      {x2046, {x2046, "\n"}},
      {x2046 + "tail", {x2046, "tail\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.content), c.lines);
}

TEST(LineReader, LinesAcrossBlockBoundaries) {
  // Carriage returns and line feeds land on every offset around the
  // reader's internal block size.
  std::string content;
  Lines expected;
  for (int i = 0; content.size() < 200000; ++i) {
    const std::string text(i % 2047, static_cast<char>('a' + i % 26));
    content += text + (i % 3 ? "\r\n" : "\n");
    expected.push_back(text + "\n");
  }
  Lines got = lines_of(content);
  Lines joined;
  std::string pending;
  for (const std::string& piece : got) {
    EXPECT_LE(piece.size(), 2046u);
    pending += piece;
    if (!pending.empty() && pending.back() == '\n') {
      joined.push_back(pending);
      pending.clear();
    }
  }
  EXPECT_EQ(joined, expected);
}

}  // namespace
