// RAR 2.0 compressor (first cut: no compression yet, every member is stored
// by the writer).
#include "media/rar20_encoder.h"

#include <cstring>

namespace rar20 {

int WavByteChannels(const uint8_t* data, size_t size) {
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    uint32_t chunk = uint32_t(data[pos + 4]) | uint32_t(data[pos + 5]) << 8 |
                     uint32_t(data[pos + 6]) << 16 | uint32_t(data[pos + 7]) << 24;
    if (std::memcmp(data + pos, "fmt ", 4) == 0 && chunk >= 16 && pos + 8 + 16 <= size) {
      const uint8_t* f = data + pos + 8;
      int format = f[0] | f[1] << 8;
      int blockAlign = f[12] | f[13] << 8;
      if (format != 1 && format != 0xFFFE) return 0;  // PCM
      return blockAlign >= 1 && blockAlign <= kMaxChannels ? blockAlign : 0;
    }
    pos += 8 + chunk + (chunk & 1);
  }
  return 0;
}

EncoderSettings SettingsForLevel(int level) {
  (void)level;
  return {32, 64, 16, true, true};
}

class Encoder::Impl {};

Encoder::Encoder(int) : impl_(std::make_unique<Impl>()) {}
Encoder::~Encoder() = default;
void Encoder::Reset() {}
bool Encoder::HasHistory() const { return false; }
bool Encoder::EncodeMember(const uint8_t*, size_t, bool, int, std::vector<uint8_t>& out, bool* usedAudio) {
  out.clear();
  if (usedAudio) *usedAudio = false;
  return false;
}

}  // namespace rar20
