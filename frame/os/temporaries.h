// The temporaries of a run that are not yet in place, registered so that
// an interruption can remove them before the process ends.
#pragma once

#include "os.h"

namespace frame::os {

// Registers a temporary just created, which must stay registered, and
// its path unchanged, until it is unregistered; false when the table is
// full, and then the temporary is not registered. A run has a few outputs;
// the table has room for kMaxTemporaries.
inline constexpr int kMaxTemporaries = 16;
bool register_temporary(const HeldFile* file);

// Forgets a registered temporary: it has been put in place or removed.
void unregister_temporary(const HeldFile* file);

// Removes every registered temporary. Safe in a signal handler.
void remove_registered_temporaries();

}  // namespace frame::os
