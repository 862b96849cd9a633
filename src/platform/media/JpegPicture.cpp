#include "platform/media/JpegPicture.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "platform/base/Log.h"
#include "platform/media/BoxReduction.h"
#include "platform/media/CameraScene.h"
#include "platform/media/GuardBytes.h"
#include "platform/media/ReducedRows.h"

namespace platform {

namespace {

// A progressive picture has a few scans per colour; thousands are a trap for the decoder's time.
constexpr int kMaxJpegScans = 256;
// Each scan goes over every block of the colours it carries, however few bytes it has: 256
// scans over the blocks of a grey picture of 38 megapixels, 95 KB, held a reader about 2 s. A
// picture's scans may go over its blocks this many times in all, about three times what the
// progressions of libjpeg and the encoders built on it take (5 or 6).
constexpr std::int64_t kMaxScansOverBlocks = 16;
// A progressive picture keeps all its coefficients while it is read (every scan refines the
// whole picture): 128 bytes per 8 × 8 block of each colour, 2 bytes a pixel a colour. Enough
// for the photos people take and share, up to 24 megapixels with the usual colours at half
// resolution (72 MiB); a larger one is refused from its header, before anything is read.
constexpr std::int64_t kMaxCoefficientBytes = std::int64_t{72} << 20;
// libjpeg's own memory for one picture: the coefficients above and room for its tables and
// the few rows it works on.
constexpr std::int64_t kMaxJpegMemory = kMaxCoefficientBytes + (std::int64_t{16} << 20);

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf failed;
};

void failJpeg(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->failed, 1);
}
void ignoreJpegMessage(j_common_ptr) {}

// The blocks of 8 × 8 of a colour.
std::int64_t blocksOf(const jpeg_component_info& component) {
  return static_cast<std::int64_t>(component.width_in_blocks) * component.height_in_blocks;
}

// What the scans of a read have gone over, counted as each begins.
struct JpegProgress {
  jpeg_progress_mgr manager;  // first: libjpeg holds its address
  int scan = 0;
  std::int64_t blocksScanned = 0;
};

// Called as each scan is read and each row made: a scan past the limits ends the read before it
// is decoded.
void watchJpegScans(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
  if (info->input_scan_number > kMaxJpegScans) failJpeg(common);
  if (info->input_scan_number == progress->scan) return;
  progress->scan = info->input_scan_number;
  std::int64_t blocks = 0;
  for (int i = 0; i < info->num_components; ++i) blocks += blocksOf(info->comp_info[i]);
  for (int i = 0; i < info->comps_in_scan; ++i) {
    progress->blocksScanned += blocksOf(*info->cur_comp_info[i]);
  }
  if (progress->blocksScanned > kMaxScansOverBlocks * blocks) {
    Log::warning("a JPEG of " + std::to_string(info->image_width) + "x" +
                 std::to_string(info->image_height) + " is refused: its scans go over its " +
                 "blocks more than " + std::to_string(kMaxScansOverBlocks) + " times");
    failJpeg(common);
  }
}

// One read: libjpeg's decompressor, freed with it.
class JpegRead {
 public:
  explicit JpegRead(std::string_view bytes) {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = failJpeg;
    errors_.manager.output_message = ignoreJpegMessage;
    progress_.manager.progress_monitor = watchJpegScans;
    jpeg_create_decompress(&info_);
    info_.mem->max_memory_to_use = static_cast<long>(kMaxJpegMemory);
    info_.progress = &progress_.manager;
    // libjpeg reports empty input from jpeg_mem_src itself, before any read sets a jump
    // buffer: such input is no picture, and is never handed over.
    if (bytes.empty()) return;
    jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    ready_ = true;
  }
  ~JpegRead() { jpeg_destroy_decompress(&info_); }
  JpegRead(const JpegRead&) = delete;
  JpegRead& operator=(const JpegRead&) = delete;

  bool ready() const { return ready_; }
  jpeg_decompress_struct& info() { return info_; }
  std::jmp_buf& failed() { return errors_.failed; }

 private:
  bool ready_ = false;
  JpegErrors errors_{};
  JpegProgress progress_{};
  jpeg_decompress_struct info_{};
};

// The memory a progressive (or multi-scan) picture's coefficients take, from its header.
std::int64_t jpegCoefficientBytes(jpeg_decompress_struct& info) {
  if (!jpeg_has_multiple_scans(&info)) return 0;
  std::int64_t bytes = 0;
  for (int i = 0; i < info.num_components; ++i) {
    const auto& component = info.comp_info[i];
    bytes += static_cast<std::int64_t>(component.width_in_blocks) * component.height_in_blocks *
             static_cast<std::int64_t>(sizeof(JBLOCK));
  }
  return bytes;
}

// Reads the header into `size`; false on damage (libjpeg's errors end here) or a picture too
// large to read: its size alone refuses what reading it would, so that a refused picture is
// refused alike whatever its format.
bool readJpegHeader(JpegRead& read, PictureSize* size) {
  if (!read.ready()) return false;
  if (setjmp(read.failed())) return false;
  if (jpeg_read_header(&read.info(), TRUE) != JPEG_HEADER_OK) return false;
  const auto& info = read.info();
  if (info.image_width == 0 || info.image_height == 0 ||
      static_cast<std::int64_t>(info.image_width) * info.image_height > CameraScene::kMaxPixels) {
    return false;
  }
  if (const auto coefficients = jpegCoefficientBytes(read.info());
      coefficients > kMaxCoefficientBytes) {
    Log::warning("a progressive JPEG of " + std::to_string(info.image_width) + "x" +
                 std::to_string(info.image_height) + " is refused: reading it holds " +
                 std::to_string(coefficients >> 20) + " MiB, more than the " +
                 std::to_string(kMaxCoefficientBytes >> 20) + " MiB a picture may take");
    return false;
  }
  size->width = static_cast<int>(info.image_width);
  size->height = static_cast<int>(info.image_height);
  return true;
}

// A CMYK pixel (as Adobe writes it, inverted, when it says so) as BGRA.
void cmykToBgra(const JSAMPLE* cmyk, std::uint8_t* bgra, bool inverted) {
  const int keyLight = inverted ? cmyk[3] : 255 - cmyk[3];
  for (int channel = 0; channel < 3; ++channel) {
    const int light = inverted ? cmyk[2 - channel] : 255 - cmyk[2 - channel];
    bgra[channel] = static_cast<std::uint8_t>(light * keyLight / 255);
  }
  bgra[3] = 0xFF;
}

// Decodes the pixels, the header already read and the size set, into `rows` a row at a time
// through `row` (a row's bytes, BGRA or CMYK): of each row only the columns the reduction asks
// for are kept.
bool readJpegRows(JpegRead& read, PictureSize size, ReducedRows& rows, std::vector<JSAMPLE>* row) {
  if (setjmp(read.failed())) return false;
  auto& info = read.info();
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (static_cast<int>(info.output_width) != size.width ||
      static_cast<int>(info.output_height) != size.height || info.output_components != 4) {
    return false;
  }
  std::uint8_t pixel[4];
  while (info.output_scanline < info.output_height) {
    JSAMPROW into = row->data();
    if (jpeg_read_scanlines(&info, &into, 1) != 1) return false;
    if (!rows.wanted()) {
      rows.skip();
      continue;
    }
    const auto& columns = rows.columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const JSAMPLE* stored = into + static_cast<std::size_t>(columns[i]) * 4;
      if (cmyk) {
        cmykToBgra(stored, pixel, info.saw_Adobe_marker);
        rows.put(i, pixel);
      } else {
        rows.put(i, stored);
      }
    }
    rows.add();
  }
  // The picture is its rows: what the file holds after the last one is left unread, where
  // jpeg_finish_decompress would read on to the end marker (and refuse the picture for a scan
  // it did not expect there).
  return true;
}

// Sets the decoder to the smallest eighth-step reduction whose output is still at least
// `needed`, and `size` to the size it will decode at; false on damage.
bool scaleJpegWithin(JpegRead& read, PictureSize needed, PictureSize* size) {
  if (setjmp(read.failed())) return false;
  auto& info = read.info();
  unsigned denominator = 1;
  for (unsigned d : {8u, 4u, 2u}) {
    // libjpeg rounds the reduced sides up.
    const auto w = (info.image_width + d - 1) / d, h = (info.image_height + d - 1) / d;
    if (w >= static_cast<unsigned>(needed.width) && h >= static_cast<unsigned>(needed.height)) {
      denominator = d;
      break;
    }
  }
  info.scale_num = 1;
  info.scale_denom = denominator;
  jpeg_calc_output_dimensions(&info);
  if (info.output_width == 0 || info.output_height == 0) return false;
  size->width = static_cast<int>(info.output_width);
  size->height = static_cast<int>(info.output_height);
  return true;
}

}  // namespace

std::optional<PictureSize> JpegPicture::size(std::string_view bytes) {
  JpegRead read(bytes);
  PictureSize size;
  if (!readJpegHeader(read, &size)) return std::nullopt;
  return size;
}

std::optional<DecodedImage> JpegPicture::decode(std::string_view bytes) {
  return decode(bytes, PictureSize{0, 0});
}

std::optional<DecodedImage> JpegPicture::decode(std::string_view bytes, PictureSize within) {
  JpegRead read(bytes);
  PictureSize size;
  if (!readJpegHeader(read, &size)) return std::nullopt;
  // What the picture's own shape needs: the decoder's reduction rounds its sides up, so what
  // remains to reduce is chosen against this, not against the rounded shape.
  const auto needed = BoxReduction::sidesWithin(size, within);
  if (!scaleJpegWithin(read, needed, &size)) return std::nullopt;
  const auto factors = BoxReduction::factorsToReach(size, needed);
  ReducedRows rows(size, factors.x, factors.y);
  const auto rowBytes = static_cast<std::size_t>(size.width) * 4;
  std::vector<JSAMPLE> row;
  GuardBytes::allocate(row, rowBytes);
  const bool decoded = readJpegRows(read, size, rows, &row);
  if (!GuardBytes::remove(row, rowBytes)) {
    Log::error("libjpeg wrote past a row of the picture");
    return std::nullopt;
  }
  if (!decoded) return std::nullopt;
  return rows.finish();
}

}  // namespace platform
