// The multimedia (audio) predictor of RAR 2.0, one piece for the decoder and
// the encoder so that both keep exactly the same state: each channel predicts
// its next byte from its last byte, four earlier deltas and the delta of the
// byte written just before (on any channel), with weights that adapt every 32
// bytes; the stream carries the difference from the prediction. Header only:
// the decoder runs it once per output byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "media/rar20_format.h"

namespace rar20 {

struct AudioChannel {
  int k[5];  // weights of d1..d4 and of the other channels' delta
  int d1, d2, d3, d4;
  int lastDelta;
  uint32_t errors[11];  // what each weight nudged down or up would have cost
  uint32_t byteCount;
  uint32_t lastByte;
};

// A plain aggregate (no constructor) so that the encoder can clear and copy
// its whole coder state at once; Reset() gives the state of a new archive.
struct AudioPredictor {
  AudioChannel channels[kMaxChannels];
  int channelDelta;  // the delta of the byte written last, on whichever channel

  void Reset() { std::memset(this, 0, sizeof(*this)); }

  // The byte that the coded delta stands for on channel, updating the state.
  uint8_t Decode(int channel, int delta) {
    AudioChannel& v = channels[channel];
    uint8_t byte = uint8_t(Predict(v) - delta);
    Learn(v, delta, byte);
    return byte;
  }

  // The delta (0..255) that makes Decode give byte, with the same update.
  int Encode(int channel, uint8_t byte) {
    AudioChannel& v = channels[channel];
    int delta = (Predict(v) - int(byte)) & 0xFF;
    Learn(v, delta, byte);
    return delta;
  }

 private:
  // Shifts the channel's delta history and returns the predicted byte (0..255).
  int Predict(AudioChannel& v) {
    v.byteCount++;
    v.d4 = v.d3;
    v.d3 = v.d2;
    v.d2 = v.lastDelta - v.d1;
    v.d1 = v.lastDelta;
    int prediction = 8 * int(v.lastByte) + v.k[0] * v.d1 + v.k[1] * v.d2 + v.k[2] * v.d3 + v.k[3] * v.d4 +
                     v.k[4] * channelDelta;
    return (prediction >> 3) & 0xFF;
  }

  // Scores every weight against the coded delta, remembers the byte and,
  // every 32 bytes, nudges the weight whose error sum was smallest.
  void Learn(AudioChannel& v, int delta, uint8_t byte) {
    int d = int(int8_t(uint8_t(delta))) * 8;
    const int others[5] = {v.d1, v.d2, v.d3, v.d4, channelDelta};
    v.errors[0] += uint32_t(std::abs(d));
    for (int i = 0; i < 5; i++) {
      v.errors[1 + 2 * i] += uint32_t(std::abs(d - others[i]));
      v.errors[2 + 2 * i] += uint32_t(std::abs(d + others[i]));
    }
    v.lastDelta = channelDelta = int8_t(uint8_t(byte - v.lastByte));
    v.lastByte = byte;
    if ((v.byteCount & 0x1F) != 0) return;
    uint32_t minError = v.errors[0];
    int best = 0;
    for (int i = 1; i < 11; i++) {
      if (v.errors[i] < minError) {
        minError = v.errors[i];
        best = i;
      }
    }
    std::fill(std::begin(v.errors), std::end(v.errors), 0u);
    if (best > 0) {
      int& k = v.k[(best - 1) / 2];
      if (best % 2 == 1) {
        if (k >= -16) k--;
      } else {
        if (k < 16) k++;
      }
    }
  }
};

}  // namespace rar20
