// For tests of the recovery from a broken invariant: while one of these
// lives, a broken invariant is logged and recovered from, as in the program
// users run, instead of stopping the test. The previous setting comes back
// when it goes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace plumavo::test {

class RecoveringInvariants {
 public:
  RecoveringInvariants() {
    if (const char* old = std::getenv("PLUMAVO_INVARIANTS"); old != nullptr) kept_ = old;
    ::setenv("PLUMAVO_INVARIANTS", "recover", 1);
  }
  ~RecoveringInvariants() {
    if (kept_)
      ::setenv("PLUMAVO_INVARIANTS", kept_->c_str(), 1);
    else
      ::unsetenv("PLUMAVO_INVARIANTS");
  }
  RecoveringInvariants(const RecoveringInvariants&) = delete;
  RecoveringInvariants& operator=(const RecoveringInvariants&) = delete;

 private:
  std::optional<std::string> kept_;
};

}  // namespace plumavo::test
