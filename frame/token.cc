#include "token.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "journal.h"

namespace frame {

namespace {

// A value of the system's random source, or 0 where it has none.
std::uint64_t from_device() {
  try {
    std::random_device device;
    return static_cast<std::uint64_t>(device()) << 32 ^ device();
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string random_token() {
  // Without a random source the clock and the place of the stack, which
  // differ from run to run, still make the names differ.
  static std::uint64_t state = [] {
    int local = 0;
    const auto now = std::chrono::high_resolution_clock::now();
    return reinterpret_cast<std::uintptr_t>(&local) << 32 ^
           static_cast<std::uint64_t>(now.time_since_epoch().count());
  }();
  // SplitMix64: each call a fresh value, also after a name was taken.
  std::uint64_t z = state += 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  z ^= from_device();
  static_assert(kTokenSize * 4 < 64);
  char hex[kTokenSize + 1];
  std::snprintf(hex, sizeof hex, "%0*llx", static_cast<int>(kTokenSize),
                static_cast<unsigned long long>(
                    z & ((std::uint64_t{1} << (kTokenSize * 4)) - 1)));
  return hex;
}

const std::string& run_token() {
  static const std::string token = random_token();
  return token;
}

}  // namespace frame
