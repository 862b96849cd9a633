#include "platform/media/GifPicture.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Log.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/PictureInput.h"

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
  if (!withinGifLimit(screen.width, screen.height)) return std::nullopt;
  return screen;
}

std::optional<DecodedImage> GifPicture::decode(std::string_view bytes) {
  PictureInput input{bytes};
  auto gif = openGif(input);
  if (!gif) return std::nullopt;
  if (declaresScreen(gif.get()) && !withinGifLimit(gif->SWidth, gif->SHeight)) {
    return std::nullopt;
  }
  int transparent = NO_TRANSPARENT_COLOR;
  if (!findFirstGifPicture(gif.get(), &transparent)) return std::nullopt;
  const auto& picture = gif->Image;
  const auto screen = gifScreen(gif.get());
  const int left = declaresScreen(gif.get()) ? picture.Left : 0;
  const int top = declaresScreen(gif.get()) ? picture.Top : 0;
  const ColorMapObject* colours = picture.ColorMap ? picture.ColorMap : gif->SColorMap;
  if (!colours || !withinGifLimit(picture.Width, picture.Height) ||
      !withinGifLimit(screen.width, screen.height)) {
    return std::nullopt;
  }
  DecodedImage image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels.assign(static_cast<std::size_t>(screen.width) * screen.height * 4, 0);
  std::vector<GifPixelType> line;
  GuardBytes::allocate(line, static_cast<std::size_t>(picture.Width));
  // An interlaced picture sends every 8th row from 0, every 8th from 4, every 4th from 2,
  // then every 2nd from 1.
  struct Pass {
    int first, step;
  };
  static constexpr Pass kInterlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
  static constexpr Pass kInOrder[] = {{0, 1}};
  const auto passes =
      picture.Interlace ? std::span<const Pass>(kInterlaced) : std::span<const Pass>(kInOrder);
  for (const auto& pass : passes) {
    for (int row = pass.first; row < picture.Height; row += pass.step) {
      if (DGifGetLine(gif.get(), line.data(), picture.Width) != GIF_OK) return std::nullopt;
      const int y = top + row;
      if (y < 0 || y >= screen.height) continue;
      for (int column = 0; column < picture.Width; ++column) {
        const int x = left + column;
        const int index = line[column];
        if (x < 0 || x >= screen.width || index >= colours->ColorCount) continue;
        // The transparent colour keeps its palette colour, with nothing of it showing.
        const GifColorType& colour = colours->Colors[index];
        auto* pixel = &image.pixels[(static_cast<std::size_t>(y) * screen.width + x) * 4];
        pixel[0] = colour.Blue;
        pixel[1] = colour.Green;
        pixel[2] = colour.Red;
        pixel[3] = index == transparent ? 0 : 0xFF;
      }
    }
  }
  if (!GuardBytes::remove(line, static_cast<std::size_t>(picture.Width))) {
    Log::error("giflib wrote past a picture's row");
    return std::nullopt;
  }
  return image;
}

}  // namespace platform
