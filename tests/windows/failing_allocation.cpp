/*
 * Replaces the test binary's operator new and delete with malloc and free, and makes one chosen
 * allocation of one armed thread fail. The constructor of FailingAllocation fills the global
 * counters and arms its thread, each new then passes through Allocate, and the destructor disarms.
 * The counters are shared by the whole process, so two guards alive at once would overwrite each
 * other.
 */
#include "tests/windows/failing_allocation.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0 while disarmed (no thread has the id 0).
std::atomic<DWORD> g_armedThread{0};
std::atomic<unsigned long> g_seen{0};
std::atomic<unsigned long> g_failAt{0};

void* Allocate(std::size_t size) noexcept {
  // The thread is compared first, so other threads do not move the count. With failAt 2, the first
  // allocation passes, the second fails and the third passes again.
  if (g_armedThread.load() == GetCurrentThreadId() && ++g_seen == g_failAt.load()) {
    return nullptr;
  }
  // malloc(0) may return null, which callers would take for a failure.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
  void* memory = Allocate(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace vireta_test {

FailingAllocation::FailingAllocation(unsigned long failAt) : failAt_(failAt) {
  g_seen = 0;
  g_failAt = failAt;
  // Armed last, once the count and the target are in place.
  g_armedThread = GetCurrentThreadId();
}

FailingAllocation::~FailingAllocation() { g_armedThread = 0; }

unsigned long FailingAllocation::Seen() const { return g_seen.load(); }

}  // namespace vireta_test

// The replaceable forms; the aligned ones keep the runtime's own pair.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
