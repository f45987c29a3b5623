#include "surface/invariant.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plumavo {

namespace {
std::atomic<int> broken{0};
}  // namespace

bool InvariantsAbort() {
  // Read at each broken invariant (seldom), so that a test may change it.
  if (const char* how = std::getenv("PLUMAVO_INVARIANTS"); how != nullptr) {
    if (std::strcmp(how, "abort") == 0) return true;
    if (std::strcmp(how, "recover") == 0) return false;
  }
#if defined(PLUMAVO_INVARIANTS_ABORT)
  return true;
#else
  return false;
#endif
}

bool InvariantBroken(const char* condition, const char* file, int line) {
  ++broken;
  std::fprintf(stderr, "plumavo: invariant broken at %s:%d: %s\n", file, line, condition);
  if (InvariantsAbort()) {
    std::fflush(stderr);
    std::abort();
  }
  return true;
}

int BrokenInvariantCount() { return broken.load(); }

}  // namespace plumavo
