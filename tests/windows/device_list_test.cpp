// The device list takes over the references of the platform's device array as they are.
#include <gtest/gtest.h>
#include <windows.h>
#include <mfidl.h>
#include <objbase.h>

#include "tool/device_list.h"

namespace {

// An IMFActivate that only counts its references; the platform hands each out with one.
class CountingActivate final : public IMFActivate {
 public:
  explicit CountingActivate(int* alive) : alive_(alive) { ++*alive_; }

  ULONG references() const { return references_; }

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (riid != __uuidof(IUnknown) && riid != __uuidof(IMFAttributes) && riid != __uuidof(IMFActivate)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IMFActivate*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      --*alive_;
      delete this;
    }
    return left;
  }

#define VIRETA_UNUSED(signature) \
  STDMETHODIMP signature override { return E_NOTIMPL; }
  VIRETA_UNUSED(GetItem(REFGUID, PROPVARIANT*))
  VIRETA_UNUSED(GetItemType(REFGUID, MF_ATTRIBUTE_TYPE*))
  VIRETA_UNUSED(CompareItem(REFGUID, REFPROPVARIANT, BOOL*))
  VIRETA_UNUSED(Compare(IMFAttributes*, MF_ATTRIBUTES_MATCH_TYPE, BOOL*))
  VIRETA_UNUSED(GetUINT32(REFGUID, UINT32*))
  VIRETA_UNUSED(GetUINT64(REFGUID, UINT64*))
  VIRETA_UNUSED(GetDouble(REFGUID, double*))
  VIRETA_UNUSED(GetGUID(REFGUID, GUID*))
  VIRETA_UNUSED(GetStringLength(REFGUID, UINT32*))
  VIRETA_UNUSED(GetString(REFGUID, LPWSTR, UINT32, UINT32*))
  VIRETA_UNUSED(GetAllocatedString(REFGUID, LPWSTR*, UINT32*))
  VIRETA_UNUSED(GetBlobSize(REFGUID, UINT32*))
  VIRETA_UNUSED(GetBlob(REFGUID, UINT8*, UINT32, UINT32*))
  VIRETA_UNUSED(GetAllocatedBlob(REFGUID, UINT8**, UINT32*))
  VIRETA_UNUSED(GetUnknown(REFGUID, REFIID, LPVOID*))
  VIRETA_UNUSED(SetItem(REFGUID, REFPROPVARIANT))
  VIRETA_UNUSED(DeleteItem(REFGUID))
  VIRETA_UNUSED(DeleteAllItems())
  VIRETA_UNUSED(SetUINT32(REFGUID, UINT32))
  VIRETA_UNUSED(SetUINT64(REFGUID, UINT64))
  VIRETA_UNUSED(SetDouble(REFGUID, double))
  VIRETA_UNUSED(SetGUID(REFGUID, REFGUID))
  VIRETA_UNUSED(SetString(REFGUID, LPCWSTR))
  VIRETA_UNUSED(SetBlob(REFGUID, const UINT8*, UINT32))
  VIRETA_UNUSED(SetUnknown(REFGUID, IUnknown*))
  VIRETA_UNUSED(LockStore())
  VIRETA_UNUSED(UnlockStore())
  VIRETA_UNUSED(GetCount(UINT32*))
  VIRETA_UNUSED(GetItemByIndex(UINT32, GUID*, PROPVARIANT*))
  VIRETA_UNUSED(CopyAllItems(IMFAttributes*))
  VIRETA_UNUSED(ActivateObject(REFIID, void**))
  VIRETA_UNUSED(ShutdownObject())
  VIRETA_UNUSED(DetachObject())
#undef VIRETA_UNUSED

 private:
  ~CountingActivate() = default;
  ULONG references_ = 1;
  int* alive_;
};

TEST(DeviceListTest, TakesOverThePlatformsReferences) {
  int alive = 0;
  constexpr UINT32 count = 3;
  auto** array = static_cast<IMFActivate**>(CoTaskMemAlloc(count * sizeof(IMFActivate*)));
  ASSERT_NE(nullptr, array);
  CountingActivate* devices[count];
  for (UINT32 i = 0; i < count; ++i) array[i] = devices[i] = new CountingActivate(&alive);

  VideoDeviceList list;
  TakeDeviceArray(array, count, &list);  // frees the array
  ASSERT_EQ(count, list.size());
  for (UINT32 i = 0; i < count; ++i) {
    EXPECT_EQ(devices[i], list[i].Get()) << i;  // in the array's order
    EXPECT_EQ(1u, devices[i]->references()) << i;
  }
  list.clear();
  EXPECT_EQ(0, alive);  // releasing the list releases every device
}

}  // namespace
