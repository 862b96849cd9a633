#include "platform/media/GifPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Log.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/PictureInput.h"
#include "platform/media/ReducedRows.h"

namespace platform {

namespace {

int readGifBytes(GifFileType* gif, GifByteType* into, int length) {
  auto* input = static_cast<PictureInput*>(gif->UserData);
  const auto count =
      std::min<std::size_t>(length < 0 ? 0 : length, input->bytes.size() - input->at);
  std::memcpy(into, input->bytes.data() + input->at, count);
  input->at += count;
  return static_cast<int>(count);
}

struct GifClose {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

GifFile openGif(PictureInput& input) {
  int error = 0;
  return GifFile(DGifOpen(&input, readGifBytes, &error));
}

bool withinGifLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= CameraScene::kMaxPixels;
}

// An LZW code has at most 12 bits and stands for at most 4,096 pixels: no byte of a file fills
// more than this many pixels. A screen or picture claiming more than its file can fill is a
// lie (88 bytes claimed 3845 × 35089 pixels), refused before anything is allocated.
constexpr std::int64_t kMaxPixelsPerByte = 4096 * 8 / 12 + 1;

bool fillable(std::int64_t width, std::int64_t height, std::size_t fileBytes) {
  return withinGifLimit(width, height) &&
         width * height <= static_cast<std::int64_t>(fileBytes) * kMaxPixelsPerByte;
}

// An interlaced picture sends its rows out of order: its palette indexes are held (a byte a
// pixel) up to this many pixels, and a larger one is refused.
constexpr std::int64_t kMaxInterlacedPixels = std::int64_t{1} << 23;

// Reads up to the first picture's descriptor, keeping its transparent colour; false when the
// file ends or breaks before it.
bool findFirstGifPicture(GifFileType* gif, int* transparent) {
  *transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
    if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
    if (record != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
      GraphicsControlBlock control;
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        *transparent = control.TransparentColor;
      }
    }
    while (block) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
  }
}

bool declaresScreen(const GifFileType* gif) { return gif->SWidth > 0 && gif->SHeight > 0; }

// The canvas: the screen the header declares, else the first picture's own size (its offset
// then places it on no screen, and is not followed).
PictureSize gifScreen(const GifFileType* gif) {
  if (declaresScreen(gif)) return {gif->SWidth, gif->SHeight};
  return {gif->Image.Width, gif->Image.Height};
}

// The file read up to its first picture's pixels, with what placing them on the canvas takes.
struct FirstPicture {
  GifFile gif;
  PictureSize screen;
  int left = 0;
  int top = 0;
  int transparent = NO_TRANSPARENT_COLOR;
  const ColorMapObject* colours = nullptr;
};

std::optional<FirstPicture> openFirstPicture(PictureInput& input) {
  FirstPicture first;
  first.gif = openGif(input);
  GifFileType* gif = first.gif.get();
  const auto fileBytes = input.bytes.size();
  if (!gif || (declaresScreen(gif) && !fillable(gif->SWidth, gif->SHeight, fileBytes)) ||
      !findFirstGifPicture(gif, &first.transparent)) {
    return std::nullopt;
  }
  const auto& picture = gif->Image;
  first.screen = gifScreen(gif);
  first.left = declaresScreen(gif) ? picture.Left : 0;
  first.top = declaresScreen(gif) ? picture.Top : 0;
  first.colours = picture.ColorMap ? picture.ColorMap : gif->SColorMap;
  if (!first.colours || !fillable(picture.Width, picture.Height, fileBytes) ||
      !fillable(first.screen.width, first.screen.height, fileBytes)) {
    return std::nullopt;
  }
  return first;
}

// One row of the picture's palette indexes put on the columns of the next canvas row that
// `rows` asks for, the picture placed at `left`.
void paintGifRow(const FirstPicture& first, const GifPixelType* line, int width,
                 ReducedRows& rows) {
  const ColorMapObject* colours = first.colours;
  const auto& columns = rows.columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int column = columns[i] - first.left;
    if (column < 0 || column >= width) continue;
    const int index = line[column];
    if (index >= colours->ColorCount) continue;
    // The transparent colour keeps its palette colour, with nothing of it showing.
    const GifColorType& colour = colours->Colors[index];
    const std::uint8_t pixel[4] = {
        colour.Blue, colour.Green, colour.Red,
        static_cast<std::uint8_t>(index == first.transparent ? 0 : 0xFF)};
    rows.put(i, pixel);
  }
}

// The canvas's rows in order into `rows`, every `rowStep`th one (1, or 8 for an interlaced
// picture: its first pass is every 8th row, and the canvas is read on the rows that pass
// gives, those a multiple of 8 from the picture's top). A picture in order, or the first pass,
// is read a row at a time; an interlaced one read whole (its rows come in four passes) is held
// as its indexes first.
bool readGifRows(FirstPicture& first, int rowStep, int canvasRows, ReducedRows& rows) {
  GifFileType* gif = first.gif.get();
  const auto& picture = gif->Image;
  const int width = picture.Width;
  const int height = picture.Height;
  const bool holdsPicture = picture.Interlace && rowStep == 1;
  std::vector<GifPixelType> held;
  if (holdsPicture) {
    if (static_cast<std::int64_t>(width) * height > kMaxInterlacedPixels) return false;
    GuardBytes::allocate(held, static_cast<std::size_t>(width) * height);
    // Every 8th row from 0, every 8th from 4, every 4th from 2, then every 2nd from 1.
    struct Pass {
      int first, step;
    };
    static constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : kPasses) {
      for (int row = pass.first; row < height; row += pass.step) {
        if (DGifGetLine(gif, held.data() + static_cast<std::size_t>(row) * width, width) !=
            GIF_OK) {
          return false;
        }
      }
    }
    if (!GuardBytes::remove(held, static_cast<std::size_t>(width) * height)) {
      Log::error("giflib wrote past a picture's rows");
      return false;
    }
  }
  std::vector<GifPixelType> line;
  GuardBytes::allocate(line, static_cast<std::size_t>(width));
  bool read = true;
  const int offset = first.top % rowStep;
  for (int k = 0; k < canvasRows && read; ++k) {
    const int y = offset + k * rowStep;
    // A row the reduction passes over is still decoded (the next ones follow from it), not
    // painted.
    const bool wanted = rows.wanted();
    const int row = y - first.top;
    if (row >= 0 && row < height) {
      if (holdsPicture) {
        if (wanted) {
          paintGifRow(first, held.data() + static_cast<std::size_t>(row) * width, width, rows);
        }
      } else if (DGifGetLine(gif, line.data(), width) == GIF_OK) {
        if (wanted) paintGifRow(first, line.data(), width, rows);
      } else {
        read = false;
      }
    }
    if (wanted) {
      rows.add();
    } else {
      rows.skip();
    }
  }
  if (!GuardBytes::remove(line, static_cast<std::size_t>(width))) {
    Log::error("giflib wrote past a picture's row");
    return false;
  }
  return read;
}

}  // namespace

std::optional<PictureSize> GifPicture::size(std::string_view bytes) {
  PictureInput input{bytes};
  auto gif = openGif(input);
  if (!gif) return std::nullopt;
  if (!declaresScreen(gif.get())) {
    int transparent = 0;
    if (!findFirstGifPicture(gif.get(), &transparent)) return std::nullopt;
  }
  const auto screen = gifScreen(gif.get());
  if (!fillable(screen.width, screen.height, bytes.size())) return std::nullopt;
  return screen;
}

std::optional<DecodedImage> GifPicture::decode(std::string_view bytes) {
  return decode(bytes, PictureSize{});
}

std::optional<DecodedImage> GifPicture::decode(std::string_view bytes, PictureSize within) {
  PictureInput input{bytes};
  auto first = openFirstPicture(input);
  if (!first) return std::nullopt;
  const auto screen = first->screen;
  const auto needed = BoxReduction::sidesWithin(screen, within);
  const auto factors = BoxReduction::factorsToReach(screen, needed);
  // An interlaced picture reduced down by 8 or more is read from its first pass alone.
  const int rowStep = first->gif->Image.Interlace && factors.y >= 8 ? 8 : 1;
  const int offset = first->top % rowStep;
  const int canvasRows = (screen.height - offset + rowStep - 1) / rowStep;
  const int factorY =
      rowStep == 1 ? factors.y : std::max(1, canvasRows / std::max(1, needed.height));
  ReducedRows rows({screen.width, canvasRows}, factors.x, factorY);
  if (!readGifRows(*first, rowStep, canvasRows, rows)) return std::nullopt;
  return rows.finish();
}

}  // namespace platform
