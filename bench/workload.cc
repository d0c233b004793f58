/*
 * Builds two kinds of synthetic text, one line at a time, until a requested size is reached. Each
 * loop appends a random line to the writer's shared string, then has the writer terminate, store
 * and count it; the running byte count ends the loop. One generator per output feeds every choice,
 * so the order of draws is part of the result: adding, dropping or moving a draw changes all that
 * follows. Write errors are only remembered on the way and come out in the result of the final
 * close.
 */
#include "workload.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace bench {

namespace {

constexpr std::uint64_t kSeed = 0x51C0FFEE2026ULL;
constexpr std::size_t kFileBuffer = 1 << 20;

// splitmix64: small, fast and the same on every system, unlike the
// distributions of <random>.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves by a fixed odd step and wraps modulo 2^64, so it passes through every 64-bit
    // value before it repeats.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from `low` to `high`, both included.
  unsigned between(unsigned low, unsigned high) {
    // Needs low <= high. For 1 and 4 the remainder is 0 to 3, so the result is 1 to 4.
    return low + static_cast<unsigned>(next() % (high - low + 1));
  }
  bool percent(unsigned p) { return next() % 100 < p; }

 private:
  std::uint64_t state_;
};

// Words of chat messages; none holds a double quote, "id=", "fn=" or "Say".
constexpr std::string_view kWords[] = {
    "attack", "defend", "the",    "base",    "flag",     "now",      "help",
    "need",   "on",     "my",     "way",     "good",     "game",     "thanks",
    "sorry",  "wait",   "for",    "me",      "enemy",    "incoming", "left",
    "right",  "center", "hold",   "this",    "position", "regroup",  "at",
    "bridge", "tower",  "north",  "south",   "east",     "west",     "cover",
    "fire",   "ready",  "go",     "go!",     "yes",      "no",       "maybe",
    "well",   "played", "nice",   "shot",    "team",     "push",     "retreat",
    "medic",  "ammo",   "repair", "vehicle", "station",  "is",       "down",
    "up",     "under",  "heavy",  "light",   "sniper",   "behind",   "you,",
    "us.",    "them!",  "1",      "2",       "3",        "42",       "100%",
    "(now)",  "[team]", "ok",     "hello",   "everyone", "bye",      "gg"};

class LineWriter {
 public:
  // Binary mode keeps the C library from translating the CR LF that end_line() adds.
  explicit LineWriter(const std::string& path)
      : file_(std::fopen(path.c_str(), "wb")), buffer_(new char[kFileBuffer]) {
    // setvbuf has to come before any other operation on the stream.
    if (file_ != nullptr)
      std::setvbuf(file_, buffer_.get(), _IOFBF, kFileBuffer);
    line_.reserve(4096);
  }
  // Closes the file only if finish() did not. This body runs before the members are destroyed, so
  // the stream's last flush still finds its buffer.
  ~LineWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }

  std::string& line() { return line_; }

  // Ends the line under construction with CR LF and writes it.
  void end_line() {
    line_ += "\r\n";
    if (file_ != nullptr &&
        std::fwrite(line_.data(), 1, line_.size(), file_) != line_.size())
      failed_ = true;
    // Counted even when the file is not open or the write failed; otherwise a loop that waits for
    // bytes() to grow would never end.
    written_.bytes += line_.size();
    ++written_.lines;
    line_.clear();
  }

  Written finish() {
    // Closing flushes what is still buffered, so a full disk may show only here. Call this once,
    // after the last line.
    if (file_ == nullptr || std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    written_.ok = !failed_;
    return written_;
  }

  std::uint64_t bytes() const { return written_.bytes; }

 private:
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::string line_;
  Written written_;
  bool failed_ = false;
};

void words(Random& random, std::string& out, unsigned low, unsigned high) {
  const unsigned n = random.between(low, high);
  for (unsigned i = 0; i < n; ++i) {
    if (i != 0) out += ' ';
    out += kWords[random.next() % std::size(kWords)];
  }
}

// T is a short label, W a message of a few words up to a long sentence.
void t_string(Random& random, std::string& out) { words(random, out, 1, 4); }
void w_string(Random& random, std::string& out) {
  // The length limit is drawn first: 40 words for about one message in ten, else 12.
  words(random, out, 1, random.percent(10) ? 40 : 12);
}

void say_statement(Random& random, std::string& out, bool tidy) {
  out += tidy ? "Say(\"" : "Say( \"";
  out += random.percent(50) ? "Team" : "Everybody";
  out += tidy ? "\"," : "\", ";
  out += static_cast<char>('1' + random.next() % 3);
  out += tidy ? ",\"" : ", \"";
  t_string(random, out);
  out += tidy ? "\",\"" : "\", \"";
  w_string(random, out);
  out += "\");";
}

void definition_line(Random& random, std::string& line) {
  // The limits below are cumulative: 4% comments, 2% blank lines, 2% dots, 1% each for id= and
  // fn=, 60% plain pairs and 30% Say statements.
  const unsigned kind = random.between(0, 99);
  if (kind < 4) {
    line += random.percent(50) ? "// " : "//";
    words(random, line, 1, 6);
  } else if (kind < 6) {
    if (random.percent(50)) line += "  ";
  } else if (kind < 8) {
    line += '.';
  } else if (kind < 9) {
    line += "id=";
    line += std::to_string(random.between(0, 99999));
  } else if (kind < 10) {
    line += "fn=";
    for (unsigned i = random.between(1, 6); i > 0; --i)
      line += static_cast<char>('1' + random.next() % 9);
  } else if (kind < 70) {
    line += '"';
    t_string(random, line);
    line += random.percent(80) ? "\" \"" : "\"\t\"";
    w_string(random, line);
    line += '"';
  } else {
    say_statement(random, line, random.percent(80));
  }
}

void script_line(Random& random, std::string& line, unsigned& depth) {
  // Drawn before the depth is looked at, so a line that opens a function uses up a draw too.
  const unsigned kind = random.between(0, 99);
  if (depth == 0) {
    line += "function on";
    words(random, line, 1, 1);
    line += "(%client, %team)";
    ++depth;
    return;
  }
  if (kind < 5) {
    line += '}';
    // Cannot wrap below zero, since depth 0 has returned above.
    --depth;
    return;
  }
  line.append(depth * 3, ' ');
  if (kind < 35) {
    if (random.percent(40)) line += "if (%won) ";
    say_statement(random, line, random.percent(50));
  } else if (kind < 50) {
    line += "// ";
    words(random, line, 2, 12);
  } else if (kind < 60) {
    line += "echo(\"";
    words(random, line, 1, 8);
    line += "\");";
  } else if (kind < 65 && depth < 4) {
    line += "if (%count > 3)";
    ++depth;
  } else {
    line += "%count = %count + ";
    line += std::to_string(random.between(1, 999));
    line += ';';
  }
}

}  // namespace

Written write_definitions(const std::string& path, std::uint64_t bytes) {
  Random random(kSeed);
  LineWriter out(path);
  // Tested between whole lines, so the file passes the size by less than one line, and a size of 0
  // leaves it empty.
  while (out.bytes() < bytes) {
    definition_line(random, out.line());
    out.end_line();
  }
  return out.finish();
}

Written write_script(const std::string& path, std::uint64_t bytes) {
  // Another seed than the definitions use, so the two files do not draw the same sequence.
  Random random(kSeed + 1);
  LineWriter out(path);
  unsigned depth = 0;
  while (out.bytes() < bytes) {
    script_line(random, out.line(), depth);
    out.end_line();
  }
  return out.finish();
}

}  // namespace bench
