/*
 * Computes a mono sine tone in memory, encodes it with LAME in one call and a flush, and writes
 * the resulting bytes to the file in one go.
 */
#include "server/ToneMp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace sywservice {

void ToneMp3Writer::write(const std::filesystem::path& file, double seconds, double frequency) {
  constexpr int kRate = 22050;
  // The deleter closes the encoder on every way out, including the throws below.
  std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
  if (!lame) throw std::runtime_error("LAME cannot start");
  lame_set_in_samplerate(lame.get(), kRate);
  lame_set_num_channels(lame.get(), 1);
  lame_set_mode(lame.get(), MONO);
  lame_set_brate(lame.get(), 32);
  lame_set_quality(lame.get(), 7);
  if (lame_init_params(lame.get()) < 0) throw std::runtime_error("LAME refuses its settings");

  // Two seconds make 44100 samples.
  const int count = static_cast<int>(seconds * kRate);
  std::vector<short> samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Fades in and out so that the tone does not click.
    const double envelope = std::min({1.0, i / 2000.0, (count - i) / 2000.0});
    // The envelope climbs over the first 2000 samples, about 0.09 seconds, and falls likewise at
    // the end: at sample 1000 of a long tone it is 0.5, so the peak is 3000 instead of 6000.
    samples[static_cast<std::size_t>(i)] = static_cast<short>(
        6000 * envelope * std::sin(2 * std::numbers::pi * frequency * i / kRate));
  }
  // LAME's documented worst case for the output size: 44100 samples reserve 62325 bytes.
  std::vector<unsigned char> mp3(static_cast<std::size_t>(1.25 * count + 7200));
  int size = lame_encode_buffer(lame.get(), samples.data(), samples.data(), count, mp3.data(),
                                static_cast<int>(mp3.size()));
  if (size < 0) throw std::runtime_error("LAME could not encode");
  // Fetches the frames the encoder still holds back, placed right behind the first bytes.
  const int tail =
      lame_encode_flush(lame.get(), mp3.data() + size, static_cast<int>(mp3.size()) - size);
  if (tail < 0) throw std::runtime_error("LAME could not finish");
  size += tail;

  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(mp3.data()), size);
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace sywservice
