#include "temporaries.h"

#include <atomic>

#include "os.h"

namespace frame::os {

namespace {

// Lock-free slots, so that a signal handler or a console handler on its
// own thread sees each path either whole or not at all.
std::atomic<const char*> registered[kMaxTemporaries];

}  // namespace

void register_temporary(const char* path) {
  for (auto& slot : registered) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

void unregister_temporary(const char* path) {
  for (auto& slot : registered) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void remove_registered_temporaries() {
  for (auto& slot : registered) {
    if (const char* path = slot.exchange(nullptr)) remove_file_in_handler(path);
  }
}

}  // namespace frame::os
