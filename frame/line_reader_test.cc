#include "line_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace {

using namespace std::string_literals;

std::vector<std::string> lines_of(const std::string& content) {
  test_support::TempDir dir;
  const std::string path = dir.file("input");
  test_support::write_file(path, content);
  std::FILE* in = std::fopen(path.c_str(), "rb");
  frame::LineReader reader(in);
  std::vector<std::string> lines;
  frame::PaddedText line;
  while (reader.next(line)) lines.emplace_back(line);
  EXPECT_FALSE(reader.failed());
  std::fclose(in);
  return lines;
}

using Lines = std::vector<std::string>;

std::string repeat(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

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

// The first 63490 bytes of a file, in lines of ten bytes: they leave
// 2046 bytes of the reader's first block of 64 KiB for the next line.
const std::string kFiller = repeat("123456789\n", 6349);
const Lines kFillerLines(6349, "123456789\n");

// The lines of kFiller and then `lines`.
Lines with_filler(const Lines& lines) {
  Lines all = kFillerLines;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

TEST(LineReader, LongLinesArriveInPiecesOf2046Bytes) {
  const std::string x2046(2046, 'x'), x2045(2045, 'x');
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {x2046 + "\n", {x2046, "\n"}},
      // Not the first line: it lies whole in the block already read.
      {"a\n" + x2046 + "\n", {"a\n", x2046, "\n"}},
      // The carriage return is the last byte of the first block, the line
      // feed the first of the next.
      {kFiller + x2045 + "\r\nafter\n", with_filler({x2045 + "\n", "after\n"})},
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

TEST(LineReader, TextMarkedAsUtf8OrUtf16IsReadAsUtf8) {
  using test_support::Saved;
  using test_support::saved_as;
  const std::string text = "// Приветствия 游戏\r\n\"Hi\" \"Hej\"";
  const Lines lines = {"// Приветствия 游戏\n", "\"Hi\" \"Hej\"\n"};
  struct Case {
    const char* what;
    std::string content;
    Lines lines;
  } cases[] = {
      {"UTF-8 mark", saved_as(text, Saved::kUtf8Mark), lines},
      {"UTF-16 LE", saved_as(text, Saved::kUtf16Le), lines},
      {"UTF-16 BE", saved_as(text, Saved::kUtf16Be), lines},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"UTF-16 mark alone", "\xFE\xFF", {}},
      {"only the first mark goes",
       "\xEF\xBB\xBF\xEF\xBB\xBFx",
       {"\xEF\xBB\xBFx\n"}},
      {"UTF-16 NUL, lone CR, a pair",
       saved_as("a\0b\rc\U0001F600\n"s, Saved::kUtf16Le),
       {"a\0b\rc\U0001F600\n"s}},
      {"UTF-16 lone surrogates",
       saved_as("\xED\xA0\x80x\n\xED\xB0\x80\n", Saved::kUtf16Be),
       {"\uFFFDx\n", "\uFFFD\n"}},
      {"UTF-16 odd last byte",
       saved_as("ok\n", Saved::kUtf16Le) + "!",
       {"ok\n", "\uFFFD\n"}},
      // Without a mark the bytes are read as they are, UTF-16 or not.
      {"UTF-16 without a mark", "/\0/\0\n\0"s, {"/\0/\0\n"s, "\0\n"s}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.content), c.lines) << c.what;
}

TEST(LineReader, Utf16LinesCountTheirUtf8Bytes) {
  // 700 characters of three UTF-8 bytes: the first piece ends inside one.
  const std::string line = "a" + repeat("游", 700);
  EXPECT_EQ(lines_of(test_support::saved_as(line + "\r\n",
                                            test_support::Saved::kUtf16Le)),
            (Lines{line.substr(0, 2046), line.substr(2046) + "\n"}));
}

TEST(LineReader, Utf16ReadsLikeTheSameTextInUtf8) {
  // Surrogate pairs, CR LF, lone CRs and long lines around every offset of
  // the reader's blocks, in a file of several blocks, both byte orders.
  // Text in CJK takes half as much room again in UTF-8 as in UTF-16.
  const char* const kinds[] = {"x", "Ж", "游"};
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) {
    text += repeat(kinds[i % 3], i * 7 % 1500) + "\U0001F600";
    text += i % 4 ? "\r\n" : i % 5 ? "\n" : "\r";
  }
  const Lines expected = lines_of(text);
  EXPECT_EQ(
      lines_of(test_support::saved_as(text, test_support::Saved::kUtf16Le)),
      expected);
  EXPECT_EQ(
      lines_of(test_support::saved_as(text, test_support::Saved::kUtf16Be)),
      expected);
}

// A UTF-16 file whose last read brings one odd byte alone, after a first
// read that ended on a whole unit: that read decodes to nothing yet, and
// the byte still becomes U+FFFD at the end, whatever the size of a read.
TEST(LineReader, Utf16ThatEndsInAnOddByteAfterAWholeRead) {
  for (std::size_t size = 1 << 10; size <= 1 << 20; size <<= 1) {
    std::string content = "\xFF\xFE";
    while (content.size() < size) content += "a\0"s;
    content += '\x01';
    const std::string text = std::string((size - 2) / 2, 'a') + "\xEF\xBF\xBD";
    EXPECT_TRUE(lines_of(content) == lines_of(text)) << size;
  }
}

// A last line cut at the limit whose last byte is a lone carriage return
// ends the input: the piece, then the terminator alone, then the end. The
// byte where the input ends is a line feed of an earlier block (the bytes
// of a file past its end, or the decoded UTF-16 block after its last read,
// which starts with an empty line), so that a look there past the text
// would join the carriage return to it.
TEST(LineReader, ALoneCarriageReturnAtTheLimitEndsTheInput) {
  const std::string piece = std::string(2045, 'x') + "\r";
  // 66000 bytes of lines, then the piece: the second block of 64 KiB
  // ends 2510 bytes in, where the first holds a line feed.
  std::string lines(66000, 'y');
  for (std::size_t at = 99; at < lines.size(); at += 100) lines[at] = '\n';
  lines[2510] = '\n';
  lines.back() = '\n';
  Lines expected;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t end = lines.find('\n', at) + 1;
    expected.push_back(lines.substr(at, end - at));
    at = end;
  }
  expected.push_back(piece);
  expected.push_back("\n");
  EXPECT_EQ(lines_of(lines + piece), expected);
  // 4 KB of UTF-16: its mark, an empty line, and the piece.
  const std::string utf16 =
      test_support::saved_as("\n" + piece, test_support::Saved::kUtf16Le);
  EXPECT_EQ(utf16.size(), 4096u);
  EXPECT_EQ(lines_of(utf16), (Lines{"\n", piece, "\n"}));
}

// Every line may be read kPadding bytes past its end: lines that end a
// block of the file, pieces of long lines, a last line without terminator,
// decoded UTF-16. The sanitizer build catches a read past what is there.
TEST(LineReader, EveryLineMayBeReadPaddingBytesPastItsEnd) {
  const std::string x3000(3000, 'x');
  const std::string blocks = repeat("0123456789abcde\n", 4096 * 2);
  for (const std::string& content :
       {blocks, blocks + x3000, x3000 + "\r\n" + blocks + "end",
        test_support::saved_as(blocks + x3000,
                               test_support::Saved::kUtf16Le)}) {
    test_support::TempDir dir;
    const std::string path = dir.file("input");
    test_support::write_file(path, content);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    frame::LineReader reader(in);
    frame::PaddedText line;
    std::size_t lines = 0;
    std::string past;
    while (reader.next(line)) {
      past.assign(line.data() + line.size(), frame::kPadding);
      ++lines;
    }
    EXPECT_GE(lines, 8192u);
    std::fclose(in);
  }
}

}  // namespace
