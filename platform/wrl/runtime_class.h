/*
 * Supplies the IUnknown methods for a class that lists its interfaces as template arguments.
 * QueryInterface tries the entries in order through FindEntry, which asks InterfaceEntry whether
 * the IID matches and which base to cast to. A successful query takes a reference, and the Release
 * that brings the count to zero deletes the object, whose destructor lowers the module count
 * raised by the constructor.
 */
#pragma once
// RuntimeClass for classic COM: IUnknown over a list of interfaces (or ChainInterfaces groups),
// a reference count starting at 1 and the module object count.
#include <unknwn.h>

#include <atomic>
#include <type_traits>

#include "platform/wrl/module_count.h"

namespace Microsoft::WRL {

enum RuntimeClassType {
  WinRt = 0x0001,
  ClassicCom = 0x0002,
  WinRtClassicComMix = WinRt | ClassicCom,
  InhibitWeakReference = 0x0004,
  Delegate = ClassicCom,
  InhibitFtmBase = 0x0008,
  InhibitRoOriginateError = 0x0010,
};

template <unsigned int flags>
struct RuntimeClassFlags {
  static constexpr unsigned int value = flags;
};

// I0 derives from every later interface; the object has one vtable for all of them.
template <typename I0, typename I1, typename... Rest>
struct ChainInterfaces : I0 {
  static_assert(std::is_base_of_v<I1, I0> && (std::is_base_of_v<Rest, I0> && ...),
                "the first interface of a chain must derive from the others");
};

namespace Details {

template <typename Entry>
struct InterfaceEntry {
  using Base = Entry;
  static bool Answers(REFIID riid) { return riid == __uuidof(Entry); }
};

template <typename I0, typename... Rest>
struct InterfaceEntry<ChainInterfaces<I0, Rest...>> {
  using Base = I0;
  static bool Answers(REFIID riid) { return riid == __uuidof(I0) || ((riid == __uuidof(Rest)) || ...); }
};

template <typename First, typename... Others>
struct FirstEntry {
  using Type = First;
};

}  // namespace Details

template <typename Flags, typename... Entries>
class RuntimeClass;

template <unsigned int flags, typename... Entries>
class RuntimeClass<RuntimeClassFlags<flags>, Entries...> : public Entries... {
  // Delegate equals ClassicCom and passes, while WinRtClassicComMix (0x0003) contains the WinRt
  // bit and is rejected.
  static_assert((flags & ClassicCom) != 0 && (flags & WinRt) == 0, "only classic COM classes are supported");

 public:
  RuntimeClass() { Module<InProc>::GetModule().IncrementObjectCount(); }
  RuntimeClass(const RuntimeClass&) = delete;
  RuntimeClass& operator=(const RuntimeClass&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) {
      return E_POINTER;
    }
    *ppv = nullptr;
    // With several entries a direct cast to IUnknown would be ambiguous. Going through the first
    // entry also yields the same pointer on every query, as COM identity requires.
    if (riid == __uuidof(IUnknown)) {
      using First = typename Details::FirstEntry<Entries...>::Type;
      *ppv = static_cast<IUnknown*>(static_cast<typename Details::InterfaceEntry<First>::Base*>(this));
    } else {
      (FindEntry<Entries>(riid, ppv) || ...);
    }
    if (*ppv == nullptr) {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount_; }

  ULONG STDMETHODCALLTYPE Release() override {
    // Held in a local because refCount_ is gone after the delete.
    const ULONG count = --refCount_;
    if (count == 0) {
      delete this;
    }
    return count;
  }

 protected:
  // Virtual so that the delete in Release also destroys the derived class's members.
  virtual ~RuntimeClass() { Module<InProc>::GetModule().DecrementObjectCount(); }

 private:
  // Returning true ends the || fold in QueryInterface, so the first matching entry wins.
  template <typename Entry>
  bool FindEntry(REFIID riid, void** ppv) {
    using Info = Details::InterfaceEntry<Entry>;
    if (!Info::Answers(riid)) {
      return false;
    }
    *ppv = static_cast<typename Info::Base*>(this);
    return true;
  }

  std::atomic<ULONG> refCount_{1};
};

}  // namespace Microsoft::WRL
