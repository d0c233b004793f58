// The temporaries of a run that are not yet in place: known by path, so
// that an interruption can remove them before the process ends.
#pragma once

namespace frame::os {

// Registers the path of a temporary just created. The text must stay
// valid and unchanged until it is unregistered. A run has a few outputs;
// a temporary beyond kMaxTemporaries is not registered.
inline constexpr int kMaxTemporaries = 8;
void register_temporary(const char* path);

// Forgets a registered path: the temporary has been put in place or
// removed.
void unregister_temporary(const char* path);

// Removes every registered temporary. Safe in a signal handler.
void remove_registered_temporaries();

}  // namespace frame::os
