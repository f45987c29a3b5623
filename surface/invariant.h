// Invariants that must hold, checked where breaking one would otherwise go
// unnoticed. A broken invariant is a fault of the program, not of its input:
// it is logged with the file, line and condition, and then
//   - in test, sanitizer and fuzz builds and runs, the program stops there,
//     so that the test, the sanitizer or the fuzzer sees the fault;
//   - in the program as users run it, the recovery given with the check
//     runs instead (return without the change, use a safe value), so the
//     user's work goes on.
// Failures of the environment (a full disk, a missing file) are not
// invariants: they are reported to the user as before.
//
//   PLUMAVO_INVARIANT(index < size) { return; }     // recovery block
//   PLUMAVO_INVARIANT_OR_RETURN(index < size);       // plain return
//   PLUMAVO_INVARIANT_OR_RETURN(index < size, false);
#pragma once

namespace plumavo {

// Logs the broken invariant and stops the program where invariants are
// enforced. Returns true (go on with the recovery) otherwise.
bool InvariantBroken(const char* condition, const char* file, int line);

// Whether a broken invariant stops the program: set by the builds with
// sanitizers or fuzzers, and by PLUMAVO_INVARIANTS=abort in the environment
// (which the tests set), else false.
bool InvariantsAbort();

// How many invariants have been broken in this process (for tests of the
// recovery, which run with invariants not aborting).
int BrokenInvariantCount();

}  // namespace plumavo

#define PLUMAVO_INVARIANT(condition) if (!(condition) && ::plumavo::InvariantBroken(#condition, __FILE__, __LINE__))

#define PLUMAVO_INVARIANT_OR_RETURN(condition, ...)                                                     \
  do {                                                                                                  \
    if (!(condition) && ::plumavo::InvariantBroken(#condition, __FILE__, __LINE__)) return __VA_ARGS__; \
  } while (false)
