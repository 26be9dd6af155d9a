// The RAR 2.0 audio predictor shared by the decoder and the encoder: deltas
// worked out by hand from the format's rule, the weights learning a ramp, and
// the encoder's deltas decoding back to the bytes with both states equal.
#include "media/rar20_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using rar20::AudioPredictor;

AudioPredictor Fresh() {
  AudioPredictor p;
  p.Reset();
  return p;
}

TEST(Rar20Audio, UntrainedWeightsPredictTheLastByte) {
  // All weights 0: the prediction is the channel's last byte (0 at the start),
  // so the delta is last - byte; other channels do not share a last byte.
  AudioPredictor p = Fresh();
  EXPECT_EQ(p.Encode(0, 10), 246);  // 0 - 10
  EXPECT_EQ(p.Encode(1, 200), 56);  // 0 - 200, channel 1 starts at 0 too
  EXPECT_EQ(p.Encode(0, 25), 241);  // 10 - 25
  EXPECT_EQ(p.Encode(1, 190), 10);  // 200 - 190
  AudioPredictor q = Fresh();
  EXPECT_EQ(q.Decode(0, 246), 10);
  EXPECT_EQ(q.Decode(1, 56), 200);
  EXPECT_EQ(q.Decode(0, 241), 25);
  EXPECT_EQ(q.Decode(1, 10), 190);
}

TEST(Rar20Audio, WeightsLearnARampEveryThirtyTwoBytes) {
  // A ramp of step 10: for the first 32 bytes the delta is -10 (246); then the
  // weight of the last delta rises by one per 32 bytes until the prediction
  // follows the ramp exactly (8 x last byte + 8 x last delta, divided by 8).
  AudioPredictor p = Fresh();
  std::vector<int> deltas;
  for (int i = 1; i <= 400; ++i) deltas.push_back(p.Encode(0, uint8_t(i * 10)));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(deltas[size_t(i)], 246) << i;
  EXPECT_NE(deltas[32], 246);
  for (size_t i = 300; i < deltas.size(); ++i) EXPECT_EQ(deltas[i], 0) << i;
}

TEST(Rar20Audio, EncodedDeltasDecodeToTheSameBytesAndState) {
  for (int channels = 1; channels <= rar20::kMaxChannels; ++channels) {
    SCOPED_TRACE(channels);
    std::vector<uint8_t> bytes(5000);
    uint32_t noise = 12345;
    for (size_t i = 0; i < bytes.size(); ++i) {
      noise = noise * 1103515245u + 12345u;
      double wave = 100 * std::sin(double(i / size_t(channels)) * 0.05 * double(1 + i % size_t(channels)));
      bytes[i] = uint8_t(128 + int(wave) + int(noise >> 28));
    }
    AudioPredictor encoder = Fresh(), decoder = Fresh();
    int channel = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      int delta = encoder.Encode(channel, bytes[i]);
      ASSERT_GE(delta, 0);
      ASSERT_LE(delta, 255);
      ASSERT_EQ(decoder.Decode(channel, delta), bytes[i]) << i;
      if (++channel == channels) channel = 0;
    }
    EXPECT_EQ(std::memcmp(&encoder, &decoder, sizeof encoder), 0);
  }
}

}  // namespace
