// The program's icon group and manifest, read from the built ViretaReceiver.exe beside this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

#pragma pack(push, 2)
// Two-byte packing makes the structs match the resource bytes. An entry is 14 bytes; default
// alignment would pad it to 16 and shift each entry after the first. The whole group is 6 + 9 * 14
// = 132 bytes.
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInResource;
  WORD id;
};
#pragma pack(pop)

class ReceiverResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    path = path.substr(0, path.find_last_of(L'\\') + 1) + L"ViretaReceiver.exe";
    // Mapped as data and image resource, the program's code does not run, yet the resource
    // functions accept the handle.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp failed, so the handle can be null here.
    if (module != nullptr) FreeLibrary(module);
  }
  // Copies the resource bytes into a string. An absent resource gives an empty string, which the
  // callers' size or emptiness checks turn into a test failure.
  std::string Resource(LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return std::string(data, SizeofResource(module, found));
  }
  HMODULE module = nullptr;
};

TEST_F(ReceiverResourcesTest, IconGroup101HoldsNine32BitSizesFrom16To256) {
  const std::string group = Resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
  ASSERT_EQ(header->count, 9);
  ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + 9 * sizeof(IconGroupEntry));
  const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};
  for (int i = 0; i < 9; ++i) {
    // A byte cannot hold 256, so the icon format stores that size as 0.
    EXPECT_EQ(entries[i].width == 0 ? 256 : entries[i].width, sizes[i]);
    EXPECT_EQ(entries[i].height == 0 ? 256 : entries[i].height, sizes[i]);
    EXPECT_EQ(entries[i].bitCount, 32);
    // The group only describes the images. Each entry's id leads to a separate RT_ICON resource,
    // whose own header must agree with the entry.
    const std::string image = Resource(MAKEINTRESOURCEW(entries[i].id), RT_ICON);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    const auto* bitmap = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    // Only the width is compared: in an icon bitmap biHeight counts the colour and mask rows
    // together, so it is twice the visible height.
    EXPECT_EQ(bitmap->biWidth, sizes[i]);
    EXPECT_EQ(bitmap->biBitCount, 32);
  }
  EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(101)), nullptr);
}

TEST_F(ReceiverResourcesTest, ManifestAsksForAsInvokerOnlyAndNoDpiAwareness) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  // The search is for a substring, so it also rules out "dpiAwareness".
  EXPECT_EQ(manifest.find("dpiAware"), std::string::npos);
  EXPECT_EQ(manifest.find("dependency"), std::string::npos);
}

}  // namespace
