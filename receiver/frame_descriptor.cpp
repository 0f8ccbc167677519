/*
 * Checks and splits the text that describes one frame, giving numbers and a list of plane
 * positions. ParseFrameDescriptor cuts eight colon-ended fields off the front of a view, then
 * walks the remainder as a semicolon-separated plane list. Numbers go through ParseDecimal, which
 * accepts more spellings than plain digits, while the two flags are matched literally. No state
 * outlives a call, and the views point into the caller's text.
 */
#include "receiver/frame_descriptor.h"

#include <limits>

namespace {

// What iswspace of the Windows runtime skips before a number.
bool IsRuntimeSpace(wchar_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The digit zeros of the runtime's wide conversion (ASCII, Arabic-Indic, ..., full-width);
// each starts a run of ten.
constexpr wchar_t kDigitZeros[] = {0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66,
                                   0x0AE6, 0x0B66, 0x0C66, 0x0CE6, 0x0D66, 0x0E50,
                                   0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};

// Gives 0 to 9, or -1 outside the runs. Each character is looked up alone, so one number may mix
// scripts.
int DigitValue(wchar_t c) {
  for (wchar_t zero : kDigitZeros) {
    if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
  }
  return -1;
}

// Splits off the text before the next separator; false when there is none.
bool TakeToken(std::wstring_view* rest, wchar_t separator, std::wstring_view* token) {
  const std::size_t end = rest->find(separator);
  if (end == std::wstring_view::npos) return false;
  *token = rest->substr(0, end);
  rest->remove_prefix(end + 1);
  return true;
}

// Stricter than the numeric fields: "+1", " 1" and "01" are all rejected.
bool ParseFlag(std::wstring_view token, bool* flag) {
  if (token == L"0" || token == L"1") {
    *flag = token == L"1";
    return true;
  }
  return false;
}

bool ParsePlane(std::wstring_view item, PlaneLayout* plane) {
  const std::size_t comma = item.find(L',');
  if (comma == std::wstring_view::npos) return false;
  std::uint64_t offset = 0;
  std::uint64_t stride = 0;
  // A second comma ends up in the stride text, where ParseDecimal rejects it as a non-digit.
  if (!ParseDecimal(item.substr(0, comma), &offset) || !ParseDecimal(item.substr(comma + 1), &stride)) {
    return false;
  }
  // Bounds only where the plane starts; whether its rows fit also depends on the row count, which
  // is not known here.
  if (stride == 0 || offset >= SlotBufferBytes) return false;
  plane->offset = offset;
  plane->stride = stride;
  return true;
}

}  // namespace

bool ParseDecimal(std::wstring_view token, std::uint64_t* value) {
  if (value == nullptr || token.empty()) return false;
  std::size_t i = 0;
  while (i < token.size() && IsRuntimeSpace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == L'+' || token[i] == L'-')) {
    negative = token[i] == L'-';
    ++i;
  }
  if (i == token.size()) return false;  // no digit: nothing converted

  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t number = 0;
  bool overflow = false;
  for (; i < token.size(); ++i) {
    const int digit = DigitValue(token[i]);
    if (digit < 0) return false;  // the conversion would stop before the token's end
    const auto d = static_cast<std::uint64_t>(digit);
    // Tests before multiplying, so number never wraps. With number at 1844674407370955161, a next
    // digit of 5 gives exactly 2^64 - 1, while 6 sets overflow. The loop still runs on, because a
    // later non-digit must reject the token.
    if (number > (kMax - d) / 10) {
      overflow = true;
    } else {
      number = number * 10 + d;
    }
  }
  // Out of range saturates whatever the sign, as the C library defines it.
  *value = overflow ? kMax : (negative ? 0 - number : number);
  return true;
}

bool ParseFrameDescriptor(std::wstring_view text, FrameDescriptor* out) {
  if (out == nullptr) return false;
  std::wstring_view tokens[8];
  for (std::wstring_view& token : tokens) {
    // Each of the eight fields needs its own colon, so text that stops after the display height
    // fails here.
    if (!TakeToken(&text, L':', &token)) return false;
  }
  out->format.assign(tokens[0]);

  std::uint64_t codedWidth = 0, codedHeight = 0, rotation = 0, displayWidth = 0, displayHeight = 0;
  if (!ParseDecimal(tokens[1], &codedWidth) || !ParseDecimal(tokens[2], &codedHeight) ||
      !ParseDecimal(tokens[4], &rotation) || !ParseDecimal(tokens[6], &displayWidth) ||
      !ParseDecimal(tokens[7], &displayHeight)) {
    return false;
  }
  // The range checks run on the 64-bit values, so a saturated number fails and the later casts to
  // 32 bits lose nothing. A negated one such as "-2" has become 2^64 - 2 and fails too.
  if (codedWidth == 0 || codedHeight == 0 || codedWidth > 4096 || codedHeight > 2160) return false;
  if (displayWidth == 0 || displayHeight == 0 || displayWidth > 4096 || displayHeight > 4096) return false;
  if (codedWidth % 2 != 0 || codedHeight % 2 != 0) return false;
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return false;
  out->codedWidth = static_cast<std::uint32_t>(codedWidth);
  out->codedHeight = static_cast<std::uint32_t>(codedHeight);

  bool flipA = false, flipB = false;
  if (!ParseFlag(tokens[3], &flipA) || !ParseFlag(tokens[5], &flipB)) return false;
  out->flipA = flipA;
  out->rotation = static_cast<std::uint32_t>(rotation);
  out->flipB = flipB;
  out->displayWidth = static_cast<std::uint32_t>(displayWidth);
  out->displayHeight = static_cast<std::uint32_t>(displayHeight);
  out->planes.clear();

  if (text.empty()) return false;
  for (;;) {
    const std::size_t end = text.find(L';');
    // Without a further ';' end is npos, and substr then takes all that remains as the last item.
    const std::wstring_view item = text.substr(0, end);
    // Catches a doubled or leading separator: "0,1920;;" fails on its second item, while "0,1920;"
    // ends the loop below with one plane.
    if (item.empty()) return false;
    PlaneLayout plane;
    if (!ParsePlane(item, &plane)) return false;
    out->planes.push_back(plane);
    if (end == std::wstring_view::npos) break;
    text.remove_prefix(end + 1);
    if (text.empty()) break;  // one trailing ';'
  }
  return true;
}
