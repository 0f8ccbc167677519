#include "receiver/frame_conversion.h"

#include <cstring>

#include "receiver/frame_descriptor.h"
#include "receiver/guarded_call.h"
#include "receiver/nv12_row_kernels.h"

namespace {

constexpr std::uint32_t kMaxOutputSide = 4096;
constexpr std::uint8_t kBlackLuma = 16;
constexpr std::uint8_t kBlackChroma = 128;

enum class Kind { Nv12, I420, Rgb };

struct KnownFormat {
  std::wstring_view name;
  Kind kind;
  std::size_t planes;
  bool bgr;  // R at byte 2 and B at byte 0 instead of the other way round
};

constexpr KnownFormat kFormats[] = {
    {L"NV12", Kind::Nv12, 2, false}, {L"I420", Kind::I420, 3, false}, {L"I420A", Kind::I420, 3, false},
    {L"RGBA", Kind::Rgb, 1, false},  {L"RGBX", Kind::Rgb, 1, false},  {L"BGRA", Kind::Rgb, 1, true},
    {L"BGRX", Kind::Rgb, 1, true},
};

const KnownFormat* FindFormat(const std::wstring& name) {
  for (const KnownFormat& format : kFormats) {
    if (format.name == name) return &format;
  }
  return nullptr;
}

// offset + (rows - 1) * stride + bytesPerRow <= SlotBufferBytes, with nothing wrapping.
bool PlaneFits(const PlaneLayout& plane, std::uint64_t rows, std::uint64_t bytesPerRow) {
  if (plane.offset > SlotBufferBytes) return false;
  std::uint64_t room = SlotBufferBytes - plane.offset;
  if (bytesPerRow > room) return false;
  room -= bytesPerRow;
  return rows <= 1 || plane.stride <= room / (rows - 1);
}

bool PlanesFit(const FrameDescriptor& frame, const KnownFormat& format) {
  const std::uint64_t cw = frame.codedWidth;
  const std::uint64_t ch = frame.codedHeight;
  switch (format.kind) {
    case Kind::Nv12:
      return PlaneFits(frame.planes[0], ch, cw) && PlaneFits(frame.planes[1], ch / 2, cw);
    case Kind::I420:
      return PlaneFits(frame.planes[0], ch, cw) && PlaneFits(frame.planes[1], ch / 2, cw / 2) &&
             PlaneFits(frame.planes[2], ch / 2, cw / 2);
    case Kind::Rgb:
      return PlaneFits(frame.planes[0], ch, 4 * cw);
  }
  return false;
}

void FillBlack(std::uint8_t* picture, std::uint32_t width, std::uint32_t height) {
  const std::size_t luma = std::size_t{width} * height;
  std::memset(picture, kBlackLuma, luma);
  std::memset(picture + luma, kBlackChroma, luma / 2);
}

// Black everywhere outside the box; the box itself is written by the passes.
void FillMargins(std::uint8_t* picture, std::uint32_t width, std::uint32_t height, const FitBox& box) {
  const auto fill = [&](std::uint8_t* plane, std::uint32_t top, std::uint32_t rows, std::uint32_t planeRows,
                        std::uint8_t value) {
    std::memset(plane, value, std::size_t{top} * width);
    if (box.width < width) {
      for (std::uint32_t row = top; row < top + rows; ++row) {
        std::uint8_t* line = plane + std::size_t{row} * width;
        std::memset(line, value, box.x);
        std::memset(line + box.x + box.width, value, width - box.x - box.width);
      }
    }
    const std::uint32_t below = top + rows;
    std::memset(plane + std::size_t{below} * width, value, std::size_t{planeRows - below} * width);
  };
  fill(picture, box.y, box.height, height, kBlackLuma);
  fill(picture + std::size_t{width} * height, box.y / 2, box.height / 2, height / 2, kBlackChroma);
}

// Where the source coordinates of a box pixel come from. Every rotation maps the box column
// to one source axis and the box row to the other, each possibly reversed.
struct Orientation {
  bool columnIsX;          // rotation 0 or 180: the box column picks sx, the row sy
  std::uint32_t columnMax;  // reversal bases (cW - 1 or cH - 1), used when reversed
  bool columnReversed;
  std::uint32_t rowMax;
  bool rowReversed;
};

Orientation OrientationFor(const FrameDescriptor& frame) {
  const std::uint32_t maxX = frame.codedWidth - 1;
  const std::uint32_t maxY = frame.codedHeight - 1;
  switch (frame.rotation) {
    case 90:  // (sx, sy) = (v, cH - 1 - u)
      return {false, maxY, true, maxX, false};
    case 180:  // (cW - 1 - u, cH - 1 - v)
      return {true, maxX, true, maxY, true};
    case 270:  // (cW - 1 - v, u)
      return {false, maxY, false, maxX, true};
    default:  // (u, v)
      return {true, maxX, false, maxY, false};
  }
}

// Byte offset inside a plane of the element at (sx, sy), split into the part that depends
// on sx and the part that depends on sy.
struct PlaneAxes {
  const std::uint8_t* base;
  std::uint64_t stride;
  enum class Columns { Byte, Pixel4, Nv12Pair, Half } columns;
  bool halfRows;

  std::uint64_t X(std::uint32_t sx) const {
    switch (columns) {
      case Columns::Byte: return sx;
      case Columns::Pixel4: return std::uint64_t{sx} * 4;
      case Columns::Nv12Pair: return sx & ~1u;
      case Columns::Half: return sx / 2;
    }
    return 0;
  }
  std::uint64_t Y(std::uint32_t sy) const { return (halfRows ? sy / 2 : sy) * stride; }
};

enum class Run { Forward, Backward, Gather };

// Offsets of one plane's elements along the box columns (relative to the row's base), and
// whether they step through memory one element at a time.
struct ColumnTable {
  std::uint32_t offsets[kMaxOutputSide];
  std::uint32_t count = 0;
  Run run = Run::Gather;
  // A gather (or a mirrored run) whose every 16 output bytes come from one 16-byte window of
  // the source row: `chunks` windows and byte masks for the shuffle kernel; the bytes after
  // the last whole chunk are gathered one by one.
  bool shuffled = false;
  std::uint32_t chunks = 0;
  std::uint32_t windows[kMaxOutputSide / 16];
  std::uint8_t masks[kMaxOutputSide / 16][16];
};

// rowBytes: the bytes of a source row that the plane's extent covers, all readable.
void PlanShuffle(ColumnTable* table, std::uint32_t elementBytes, std::uint32_t rowBytes) {
  table->shuffled = false;
  if (table->run == Run::Forward || rowBytes < 16 || !CanGatherByShuffle()) return;
  const std::uint32_t chunks = table->count * elementBytes / 16;
  for (std::uint32_t c = 0; c < chunks; ++c) {
    std::uint32_t bytes[16];
    std::uint32_t low = ~0u, high = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
      const std::uint32_t at = 16 * c + i;
      bytes[i] = table->offsets[at / elementBytes] + at % elementBytes;
      low = bytes[i] < low ? bytes[i] : low;
      high = bytes[i] > high ? bytes[i] : high;
    }
    if (high - low >= 16) return;
    const std::uint32_t window = low + 16 <= rowBytes ? low : rowBytes - 16;
    table->windows[c] = window;
    for (std::uint32_t i = 0; i < 16; ++i) table->masks[c][i] = static_cast<std::uint8_t>(bytes[i] - window);
  }
  table->chunks = chunks;
  table->shuffled = true;
}

void BuildColumnTable(const PlaneAxes& plane, const Orientation& orientation, const std::uint32_t* columnCoords,
                      std::uint32_t count, std::uint32_t step, std::uint32_t elementBytes, ColumnTable* table) {
  table->count = count;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint32_t coord = columnCoords[k * step];
    // Inside the plane (the bound check holds), so below SlotBufferBytes.
    table->offsets[k] = static_cast<std::uint32_t>(orientation.columnIsX ? plane.X(coord) : plane.Y(coord));
  }
  bool forward = true, backward = true;
  const std::uint32_t first = table->offsets[0];
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint64_t delta = std::uint64_t{k} * elementBytes;
    forward = forward && table->offsets[k] == first + delta;
    backward = backward && first >= delta && table->offsets[k] == first - delta;
  }
  table->run = forward ? Run::Forward : backward ? Run::Backward : Run::Gather;
}

std::uint64_t RowOffset(const PlaneAxes& plane, const Orientation& orientation, std::uint32_t rowCoord) {
  return orientation.columnIsX ? plane.Y(rowCoord) : plane.X(rowCoord);
}

void CopyLumaRow(std::uint8_t* out, const std::uint8_t* row, const ColumnTable& table) {
  const std::uint32_t* offsets = table.offsets;
  const std::uint32_t n = table.count;
  switch (table.run) {
    case Run::Forward:
      std::memcpy(out, row + offsets[0], n);
      return;
    case Run::Backward:
      if (!table.shuffled) {
        const std::uint8_t* source = row + offsets[0];
        for (std::uint32_t k = 0; k < n; ++k) out[k] = *(source - k);
        return;
      }
      [[fallthrough]];  // mirrored: the shuffle reverses each window
    case Run::Gather: {
      std::uint32_t k = 0;
      if (table.shuffled) {
        GatherByShuffle(out, row, table.windows, table.masks, table.chunks);
        k = 16 * table.chunks;
      }
      for (; k < n; ++k) out[k] = row[offsets[k]];
      return;
    }
  }
}

void CopyNv12ChromaRow(std::uint8_t* out, const std::uint8_t* row, const ColumnTable& table) {
  const std::uint32_t* offsets = table.offsets;
  const std::uint32_t n = table.count;
  if (table.run == Run::Forward) {
    std::memcpy(out, row + offsets[0], std::size_t{n} * 2);
    return;
  }
  std::uint32_t k = 0;
  if (table.shuffled) {
    GatherByShuffle(out, row, table.windows, table.masks, table.chunks);
    k = 8 * table.chunks;
  }
  for (; k < n; ++k) {
    const std::uint8_t* pair = row + offsets[k];
    out[2 * k] = pair[0];
    out[2 * k + 1] = pair[1];
  }
}

void CopyI420ChromaRow(std::uint8_t* out, const std::uint8_t* rowU, const ColumnTable& tableU,
                       const std::uint8_t* rowV, const ColumnTable& tableV) {
  const std::uint32_t n = tableU.count;
  if (tableU.run == Run::Forward && tableV.run == Run::Forward) {
    InterleaveBytes(out, rowU + tableU.offsets[0], rowV + tableV.offsets[0], n);
    return;
  }
  if (tableU.shuffled && tableV.shuffled) {
    std::uint8_t u[kMaxOutputSide / 2], v[kMaxOutputSide / 2];
    GatherByShuffle(u, rowU, tableU.windows, tableU.masks, tableU.chunks);
    GatherByShuffle(v, rowV, tableV.windows, tableV.masks, tableV.chunks);
    for (std::uint32_t k = 16 * tableU.chunks; k < n; ++k) {
      u[k] = rowU[tableU.offsets[k]];
      v[k] = rowV[tableV.offsets[k]];
    }
    InterleaveBytes(out, u, v, n);
    return;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    out[2 * k] = rowU[tableU.offsets[k]];
    out[2 * k + 1] = rowV[tableV.offsets[k]];
  }
}

// Gathers the box row's pixels into one contiguous run unless they already are one.
const std::uint8_t* GatherPixels(const std::uint8_t* row, const ColumnTable& table, std::uint32_t* scratch) {
  if (table.run == Run::Forward) return row + table.offsets[0];
  for (std::uint32_t k = 0; k < table.count; ++k) std::memcpy(&scratch[k], row + table.offsets[k], 4);
  return reinterpret_cast<const std::uint8_t*>(scratch);
}

// floor(i * numerator / denominator) for i = start, start + step, ... without a division
// per step (numerator and denominator at most 4096, so nothing overflows).
class ScaledSteps {
 public:
  ScaledSteps(std::uint32_t start, std::uint32_t step, std::uint32_t numerator, std::uint32_t denominator)
      : denominator_(denominator),
        wholeStep_(std::uint64_t{step} * numerator / denominator),
        partStep_(std::uint64_t{step} * numerator % denominator),
        whole_(std::uint64_t{start} * numerator / denominator),
        part_(std::uint64_t{start} * numerator % denominator) {}
  std::uint32_t value() const { return static_cast<std::uint32_t>(whole_); }
  void Next() {
    whole_ += wholeStep_;
    part_ += partStep_;
    if (part_ >= denominator_) {
      part_ -= denominator_;
      ++whole_;
    }
  }

 private:
  std::uint64_t denominator_, wholeStep_, partStep_, whole_, part_;
};

// The box spans whole output rows that come one to one, unturned, from source rows laid out
// as densely as the output's: the plane is one copy.
bool IsWholePlaneCopy(const ColumnTable& table, const Orientation& orientation, const FitBox& box,
                      std::uint32_t width, std::uint32_t rotatedHeight, std::uint64_t stride) {
  return table.run == Run::Forward && table.offsets[0] == 0 && orientation.columnIsX && !orientation.rowReversed &&
         box.x == 0 && box.width == width && rotatedHeight == box.height && stride == width;
}

// Runs rowPass once for each distinct source row from box row startRow on; a box row that
// maps to the same source row as the one above it is the same bytes, so it is copied.
template <class RowPass>
void ForEachBoxRow(std::uint8_t* firstRow, std::uint32_t width, const FitBox& box, std::uint32_t rowStep,
                   std::uint32_t startRow, std::uint32_t rotatedHeight, const Orientation& orientation,
                   RowPass rowPass) {
  std::uint8_t* out = firstRow + std::size_t{startRow / rowStep} * width;
  std::uint64_t previous = ~std::uint64_t{0};
  ScaledSteps v(startRow, rowStep, rotatedHeight, box.height);
  for (std::uint32_t y = startRow; y < box.height; y += rowStep, out += width, v.Next()) {
    if (v.value() == previous) {
      std::memcpy(out, out - width, box.width);
      continue;
    }
    previous = v.value();
    rowPass(out, orientation.rowReversed ? orientation.rowMax - v.value() : v.value());
  }
}

// Quarter turns whose box rows map one to one onto source columns: the elements of tileRows
// consecutive output rows in one box column lie side by side in the source, so square tiles
// of 16 bytes per column are transposed in registers; columns that do not fill a tile are
// taken one element at a time. sourceStart(row) is the row part of the source offset of
// output row `row`. Returns the output rows done, a multiple of tileRows.
template <class SourceStart, class Tile, class Single>
std::uint32_t QuarterTurnTiles(std::uint8_t* firstRow, std::uint32_t width, std::uint32_t rows, std::uint32_t columns,
                               std::uint32_t tileRows, bool reversed, SourceStart sourceStart, Tile tile,
                               Single single) {
  std::uint32_t row = 0;
  for (; row + tileRows <= rows; row += tileRows) {
    // Lowest source address first; reversed rows put it in the tile's last output row.
    const std::uint64_t start = sourceStart(reversed ? row + tileRows - 1 : row);
    std::uint8_t* outRows[16];
    for (std::uint32_t i = 0; i < tileRows; ++i) {
      outRows[i] = firstRow + std::size_t{reversed ? row + tileRows - 1 - i : row + i} * width;
    }
    std::uint32_t column = 0;
    for (; column + tileRows <= columns; column += tileRows) tile(start, column, outRows);
    for (; column < columns; ++column) {
      for (std::uint32_t i = 0; i < tileRows; ++i) single(outRows[i], column, start, i);
    }
  }
  return row;
}
}  // namespace

FitBox ComputeFitBox(std::uint32_t outputWidth, std::uint32_t outputHeight, std::uint32_t displayWidth,
                     std::uint32_t displayHeight) {
  const std::uint64_t w = outputWidth, h = outputHeight, dw = displayWidth, dh = displayHeight;
  std::uint64_t bw = w, bh = h;
  if (w * dh <= h * dw) {
    bh = w * dh / dw;
  } else {
    bw = h * dw / dh;
  }
  bw &= ~std::uint64_t{1};
  bh &= ~std::uint64_t{1};
  if (bw < 2) bw = 2;
  if (bh < 2) bh = 2;
  FitBox box;
  box.width = static_cast<std::uint32_t>(bw);
  box.height = static_cast<std::uint32_t>(bh);
  box.x = static_cast<std::uint32_t>(((w - bw) / 2) & ~std::uint64_t{1});
  box.y = static_cast<std::uint32_t>(((h - bh) / 2) & ~std::uint64_t{1});
  return box;
}

HRESULT ConvertBrowserFrame(const std::uint8_t* slot, std::wstring_view descriptor, std::uint32_t outputWidth,
                            std::uint32_t outputHeight, std::vector<std::uint8_t>* lastFrame) {
  if (slot == nullptr || lastFrame == nullptr) return E_POINTER;
  FrameDescriptor frame;
  bool parsed = false;
  HRESULT hr = GuardedCall([&] {
    parsed = ParseFrameDescriptor(descriptor, &frame);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!parsed) return E_INVALIDARG;
  const KnownFormat* format = FindFormat(frame.format);
  const bool usable = format != nullptr && frame.planes.size() >= format->planes;
  if (usable && !PlanesFit(frame, *format)) return E_INVALIDARG;
  // The caller passes one of the quality sizes; anything else would break the layout below.
  if (outputWidth < 2 || outputHeight < 2 || outputWidth > kMaxOutputSide || outputHeight > kMaxOutputSide ||
      outputWidth % 2 != 0 || outputHeight % 2 != 0) {
    return E_INVALIDARG;
  }

  const std::uint32_t width = outputWidth, height = outputHeight;
  hr = GuardedCall([&] {
    lastFrame->resize(std::size_t{width} * height * 3 / 2);  // keeps its capacity when shrinking
    return S_OK;
  });
  if (FAILED(hr)) return hr;  // lastFrame keeps its previous picture
  std::uint8_t* picture = lastFrame->data();
  if (!usable) {
    FillBlack(picture, width, height);
    return MF_E_INVALIDMEDIATYPE;
  }

  const FitBox box = ComputeFitBox(width, height, frame.displayWidth, frame.displayHeight);
  FillMargins(picture, width, height, box);

  const bool quarterTurn = frame.rotation == 90 || frame.rotation == 270;
  const std::uint32_t rotatedWidth = quarterTurn ? frame.codedHeight : frame.codedWidth;
  const std::uint32_t rotatedHeight = quarterTurn ? frame.codedWidth : frame.codedHeight;
  const bool mirrored = frame.flipA != frame.flipB;
  const Orientation orientation = OrientationFor(frame);
  // Box rows one to one onto source columns: the transposing tiles apply.
  const bool tiles = quarterTurn && rotatedHeight == box.height;

  // Source coordinate along the column axis for every box column.
  std::uint32_t columnCoords[kMaxOutputSide];
  ScaledSteps u(0, 1, rotatedWidth, box.width);
  for (std::uint32_t x = 0; x < box.width; ++x, u.Next()) {
    const std::uint32_t unmirrored = u.value();
    const std::uint32_t along = mirrored ? rotatedWidth - 1 - unmirrored : unmirrored;
    columnCoords[x] = orientation.columnReversed ? orientation.columnMax - along : along;
  }

  const auto planeBase = [&](std::size_t index) { return slot + frame.planes[index].offset; };
  std::uint8_t* lumaBox = picture + std::size_t{box.y} * width + box.x;
  std::uint8_t* chromaBox = picture + std::size_t{width} * height + std::size_t{box.y / 2} * width + box.x;
  const std::uint32_t pairs = box.width / 2;
  const std::uint32_t chromaRows = box.height / 2;
  ColumnTable first, second;

  if (format->kind == Kind::Rgb) {
    const PlaneAxes plane{planeBase(0), frame.planes[0].stride, PlaneAxes::Columns::Pixel4, false};
    std::uint32_t scratch[kMaxOutputSide];
    const RgbLayout layout = format->bgr ? RgbLayout::Bgr : RgbLayout::Rgb;
    BuildColumnTable(plane, orientation, columnCoords, box.width, 1, 4, &first);
    // Luma and chroma of a row together, while its pixels are at hand: the chroma of block
    // column k is the pixel of box column 2k, 8 bytes apart in the gathered or source run.
    ScaledSteps v(0, 1, rotatedHeight, box.height);
    std::uint64_t lumaSource = ~std::uint64_t{0}, chromaSource = ~std::uint64_t{0};
    for (std::uint32_t y = 0; y < box.height; ++y, v.Next()) {
      std::uint8_t* lumaOut = lumaBox + std::size_t{y} * width;
      std::uint8_t* chromaOut = chromaBox + std::size_t{y / 2} * width;
      const std::uint32_t row = orientation.rowReversed ? orientation.rowMax - v.value() : v.value();
      const std::uint8_t* pixels = nullptr;
      const auto rowPixels = [&] {
        if (pixels == nullptr) pixels = GatherPixels(plane.base + RowOffset(plane, orientation, row), first, scratch);
        return pixels;
      };
      if (v.value() == lumaSource) {
        std::memcpy(lumaOut, lumaOut - width, box.width);
      } else {
        RgbToLuma(lumaOut, rowPixels(), box.width, layout);
        lumaSource = v.value();
      }
      if (y % 2 != 0) continue;
      if (v.value() == chromaSource) {
        std::memcpy(chromaOut, chromaOut - width, box.width);
      } else {
        RgbToChroma(chromaOut, rowPixels(), 8, pairs, layout);
        chromaSource = v.value();
      }
    }
    return S_OK;
  }

  // Box row y of a quarter turn without vertical scaling shows source column y (or its
  // mirror image); its offset in a plane is that plane's column part.
  const auto tileRowCoord = [&](std::uint32_t y) { return orientation.rowReversed ? orientation.rowMax - y : y; };

  const PlaneAxes luma{planeBase(0), frame.planes[0].stride, PlaneAxes::Columns::Byte, false};
  BuildColumnTable(luma, orientation, columnCoords, box.width, 1, 1, &first);
  if (orientation.columnIsX) PlanShuffle(&first, 1, frame.codedWidth);
  std::uint32_t lumaRowsDone = 0;
  if (IsWholePlaneCopy(first, orientation, box, width, rotatedHeight, luma.stride)) {
    std::memcpy(lumaBox, luma.base, std::size_t{width} * box.height);
    lumaRowsDone = box.height;
  } else if (tiles) {
    lumaRowsDone = QuarterTurnTiles(
        lumaBox, width, box.height, box.width, 16, orientation.rowReversed,
        [&](std::uint32_t y) { return luma.X(tileRowCoord(y)); },
        [&](std::uint64_t start, std::uint32_t column, std::uint8_t* const* outRows) {
          const std::uint8_t* in[16];
          std::uint8_t* out[16];
          for (int j = 0; j < 16; ++j) in[j] = luma.base + first.offsets[column + j] + start;
          for (int i = 0; i < 16; ++i) out[i] = outRows[i] + column;
          TransposeBytes16(in, out);
        },
        [&](std::uint8_t* outRow, std::uint32_t column, std::uint64_t start, std::uint32_t i) {
          outRow[column] = luma.base[first.offsets[column] + start + i];
        });
  }
  ForEachBoxRow(lumaBox, width, box, 1, lumaRowsDone, rotatedHeight, orientation,
                [&](std::uint8_t* out, std::uint32_t row) {
                  CopyLumaRow(out, luma.base + RowOffset(luma, orientation, row), first);
                });

  if (format->kind == Kind::Nv12) {
    const PlaneAxes chroma{planeBase(1), frame.planes[1].stride, PlaneAxes::Columns::Nv12Pair, true};
    BuildColumnTable(chroma, orientation, columnCoords, pairs, 2, 2, &first);
    if (orientation.columnIsX) PlanShuffle(&first, 2, frame.codedWidth);
    std::uint32_t rowsDone = 0;
    if (IsWholePlaneCopy(first, orientation, box, width, rotatedHeight, chroma.stride)) {
      std::memcpy(chromaBox, chroma.base, std::size_t{width} * chromaRows);
      rowsDone = chromaRows;
    } else if (tiles) {
      rowsDone = QuarterTurnTiles(
          chromaBox, width, chromaRows, pairs, 8, orientation.rowReversed,
          [&](std::uint32_t row) { return chroma.X(tileRowCoord(2 * row)); },
          [&](std::uint64_t start, std::uint32_t column, std::uint8_t* const* outRows) {
            const std::uint8_t* in[8];
            std::uint8_t* out[8];
            for (int j = 0; j < 8; ++j) in[j] = chroma.base + first.offsets[column + j] + start;
            for (int i = 0; i < 8; ++i) out[i] = outRows[i] + 2 * column;
            TransposePairs8(in, out);
          },
          [&](std::uint8_t* outRow, std::uint32_t column, std::uint64_t start, std::uint32_t i) {
            std::memcpy(outRow + 2 * column, chroma.base + first.offsets[column] + start + 2 * i, 2);
          });
    }
    ForEachBoxRow(chromaBox, width, box, 2, 2 * rowsDone, rotatedHeight, orientation,
                  [&](std::uint8_t* out, std::uint32_t row) {
                    CopyNv12ChromaRow(out, chroma.base + RowOffset(chroma, orientation, row), first);
                  });
    return S_OK;
  }

  const PlaneAxes planeU{planeBase(1), frame.planes[1].stride, PlaneAxes::Columns::Half, true};
  const PlaneAxes planeV{planeBase(2), frame.planes[2].stride, PlaneAxes::Columns::Half, true};
  BuildColumnTable(planeU, orientation, columnCoords, pairs, 2, 1, &first);
  BuildColumnTable(planeV, orientation, columnCoords, pairs, 2, 1, &second);
  if (orientation.columnIsX) {
    PlanShuffle(&first, 1, frame.codedWidth / 2);
    PlanShuffle(&second, 1, frame.codedWidth / 2);
  }
  std::uint32_t rowsDone = 0;
  if (tiles) {
    // Both planes take the same column part (sx / 2).
    rowsDone = QuarterTurnTiles(
        chromaBox, width, chromaRows, pairs, 16, orientation.rowReversed,
        [&](std::uint32_t row) { return planeU.X(tileRowCoord(2 * row)); },
        [&](std::uint64_t start, std::uint32_t column, std::uint8_t* const* outRows) {
          const std::uint8_t* inU[16];
          const std::uint8_t* inV[16];
          std::uint8_t* out[16];
          for (int j = 0; j < 16; ++j) {
            inU[j] = planeU.base + first.offsets[column + j] + start;
            inV[j] = planeV.base + second.offsets[column + j] + start;
          }
          for (int i = 0; i < 16; ++i) out[i] = outRows[i] + 2 * column;
          TransposeInterleave16(inU, inV, out);
        },
        [&](std::uint8_t* outRow, std::uint32_t column, std::uint64_t start, std::uint32_t i) {
          outRow[2 * column] = planeU.base[first.offsets[column] + start + i];
          outRow[2 * column + 1] = planeV.base[second.offsets[column] + start + i];
        });
  }
  ForEachBoxRow(chromaBox, width, box, 2, 2 * rowsDone, rotatedHeight, orientation,
                [&](std::uint8_t* out, std::uint32_t row) {
                  CopyI420ChromaRow(out, planeU.base + RowOffset(planeU, orientation, row), first,
                                    planeV.base + RowOffset(planeV, orientation, row), second);
                });
  return S_OK;
}
