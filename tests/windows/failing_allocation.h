#pragma once
// A seam in the test binary's global operator new: while a FailingAllocation lives, the Nth
// allocation made on its thread fails (the throwing forms throw std::bad_alloc, the nothrow
// forms return null). Allocations by the platform's own libraries are not ours and not seen.

namespace vireta_test {

class FailingAllocation {
 public:
  // failAt counts from 1.
  explicit FailingAllocation(unsigned long failAt);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Allocations seen on this thread so far, and whether the chosen one was reached.
  unsigned long Seen() const;
  bool Failed() const { return Seen() >= failAt_; }

 private:
  unsigned long failAt_;
};

}  // namespace vireta_test
