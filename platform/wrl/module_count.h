#pragma once
// The in-process module's object count: every RuntimeClass object counts from construction to
// destruction, and DllCanUnloadNow reads it.
#include <atomic>
#include <cstdint>

namespace Microsoft::WRL {

enum ModuleType { InProc = 0x01, OutOfProc = 0x02 };

template <ModuleType type = InProc>
class Module;

template <>
class Module<InProc> {
 public:
  // One per loaded image: a DLL and the program that loads it each keep their own count.
  // Constant-initialised: no guarded first-use initialisation, which could throw.
  static Module& GetModule() {
    static constinit Module module;
    return module;
  }

  unsigned long IncrementObjectCount() { return ++count_; }
  unsigned long DecrementObjectCount() { return --count_; }
  unsigned long GetObjectCount() const { return count_.load(); }

 private:
  constexpr Module() = default;
  std::atomic<std::uint32_t> count_{0};
};

}  // namespace Microsoft::WRL
