#include "turns.h"

#include <algorithm>
#include <utility>

#include "frame/os/os.h"

namespace frame {

namespace {

// How long a run waits in silence for another: long enough for a run
// that is about to end, short enough to be said at once to the user.
constexpr unsigned kSilentWaitMs = 1000;

}  // namespace

Turns::Turns() = default;

Turns::~Turns() = default;

bool Turns::take(std::span<const std::string> folders, Reporter& reporter) {
  // Folders are named in full, so that "." reads as the folder it is.
  const auto cannot_lock = [&reporter](const std::string& folder) {
    reporter.say(
        {Problem::Kind::kCannotLock, os::full_path_for_messages(folder)});
    return false;
  };
  using Result = os::FolderLock::Result;
  std::vector<std::pair<std::unique_ptr<os::FolderLock>, std::string>> ready;
  for (const std::string& folder : folders) {
    auto lock = std::make_unique<os::FolderLock>();
    const Result result = lock->prepare(folder);
    if (result == Result::kMissing) continue;
    if (result != Result::kReady) return cannot_lock(folder);
    ready.emplace_back(std::move(lock), folder);
  }
  const auto identity = [](const auto& entry) {
    return entry.first->identity();
  };
  std::sort(ready.begin(), ready.end(), [&](const auto& a, const auto& b) {
    return identity(a) < identity(b);
  });
  for (auto& [lock, folder] : ready) {
    if (!locks_.empty() && locks_.back()->identity() == lock->identity())
      continue;
    Result result = lock->take(kSilentWaitMs);
    if (result == Result::kBusy) {
      reporter.say(
          {Problem::Kind::kWaitingForRun, os::full_path_for_messages(folder)});
      result = lock->take(os::FolderLock::kForever);
    }
    if (result != Result::kTaken) return cannot_lock(folder);
    locks_.push_back(std::move(lock));
  }
  return true;
}

}  // namespace frame
