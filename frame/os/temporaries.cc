#include "temporaries.h"

#include <atomic>

namespace frame::os {

namespace {

// Lock-free slots, so that a signal handler, or a console handler on its
// own thread, sees each entry either whole or not at all.
using Slot = std::atomic<const HeldFile*>;
static_assert(Slot::is_always_lock_free,
              "an interruption handler may only use lock-free slots");
Slot registered[kMaxTemporaries];

}  // namespace

bool register_temporary(const HeldFile* file) {
  for (Slot& slot : registered) {
    const HeldFile* empty = nullptr;
    if (slot.compare_exchange_strong(empty, file)) return true;
  }
  return false;
}

void unregister_temporary(const HeldFile* file) {
  for (Slot& slot : registered) {
    const HeldFile* expected = file;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

void remove_registered_temporaries() {
  for (Slot& slot : registered) {
    if (const HeldFile* file = slot.exchange(nullptr))
      file->remove_in_handler();
  }
}

}  // namespace frame::os
