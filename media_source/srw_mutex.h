#pragma once
#include <windows.h>

namespace vireta {

// A non-recursive mutex that cannot fail: std::mutex::lock may throw std::system_error, and
// nothing may throw out of a COM method. Same interface, so std::lock_guard takes it.
class SrwMutex {
 public:
  SrwMutex() = default;
  SrwMutex(const SrwMutex&) = delete;
  SrwMutex& operator=(const SrwMutex&) = delete;

  void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
  bool try_lock() noexcept { return TryAcquireSRWLockExclusive(&lock_) != 0; }
  void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

}  // namespace vireta
