// Image lists: the pack's line form and the disk's token form, odd inputs,
// and the frame timing of an animated texture.
#include "render/image_list.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

std::vector<ImageListFrame> Lines(const std::string& text) { return ParseImageListLines(text.data(), text.size()); }
std::vector<ImageListFrame> Tokens(const std::string& text) { return ParseImageListTokens(text.data(), text.size()); }

std::string Describe(const std::vector<ImageListFrame>& frames) {
  std::string out;
  for (const ImageListFrame& f : frames) out += f.file + "=" + std::to_string(f.duration) + ";";
  return out;
}

struct ParseCase {
  const char* text;
  const char* lines;   // expected from the pack form
  const char* tokens;  // expected from the disk form
};

class ImageListParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ImageListParse, BothFormsGiveTheirFrames) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(Describe(Lines(c.text)), c.lines) << c.text;
  EXPECT_EQ(Describe(Tokens(c.text)), c.tokens) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ImageListParse,
    ::testing::Values(
        ParseCase{"fire1.jpg 0.5\r\nfire2.jpg 1.5\r\n", "fire1.jpg=0.500000;fire2.jpg=1.500000;",
                  "fire1.jpg=0.500000;fire2.jpg=1.500000;"},
        // No line end after the last line, lines ending in LF only.
        ParseCase{"a.png 0.25\nb.png 2", "a.png=0.250000;b.png=2.000000;", "a.png=0.250000;b.png=2.000000;"},
        // The duration stops at the next space; the disk form sees a third token.
        ParseCase{"a.png 1 extra\r\n", "a.png=1.000000;", "a.png=1.000000;extra=0.000000;"},
        // A name without a duration; empty lines.
        ParseCase{"\r\n\r\nsolo.tga\r\n", "solo.tga=0.000000;", "solo.tga=0.000000;"},
        // Tabs and several spaces separate tokens on disk, but only one space in a pack line.
        ParseCase{"a.dds\t\t0.5  b.dds 1e-1", "a.dds\t\t0.5=0.000000;", "a.dds=0.500000;b.dds=0.100000;"},
        // Numbers that are not numbers, or not finite.
        ParseCase{"x.bmp abc\r\ny.bmp nan\r\nz.bmp -0.5\r\n", "x.bmp=0.000000;y.bmp=0.000000;z.bmp=-0.500000;",
                  "x.bmp=0.000000;y.bmp=0.000000;z.bmp=-0.500000;"},
        ParseCase{"", "", ""}, ParseCase{" \r\n", "", ""}));

TEST(ImageList, ReadsOnlyTheBytesItIsGiven) {
  // The block continues past its stated size; nothing after it may count.
  std::string text = "a.jpg 0.5\r\nb.jpg 1.5";
  std::vector<ImageListFrame> frames = ParseImageListLines(text.data(), 7);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].file, "a.jpg");
  EXPECT_EQ(frames[0].duration, 0.f);  // only "a.jpg 0" is inside
  EXPECT_EQ(ParseImageListFloat("12345", 2), 12.f);
}

struct TimingCase {
  std::vector<float> durations;
  std::vector<float> updates;  // seconds of each frame
  float time;                  // time into the cycle afterwards
  int frame;                   // frame shown then
};

class ImageListTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ImageListTiming, UpdatesWrapAndPickTheFrame) {
  const TimingCase& c = GetParam();
  float time = 0.f;
  float cycle = ImageListCycleLength(c.durations);
  for (float seconds : c.updates) time = AdvanceImageListTime(time, seconds, cycle);
  EXPECT_NEAR(time, c.time, 1e-5);
  EXPECT_EQ(ImageListFrameAt(c.durations, time), c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageListTiming,
    ::testing::Values(
        // 0.5 s and 1.5 s frames: 2.6 s wraps once to 0.6 s, which is inside the 1.5 s frame.
        TimingCase{{0.5f, 1.5f}, {1.3f, 1.3f}, 0.6f, 1},
        TimingCase{{1.5f, 0.5f}, {1.3f, 1.3f}, 0.6f, 0},
        TimingCase{{0.5f, 1.5f}, {0.25f}, 0.25f, 0},
        TimingCase{{0.5f, 1.5f}, {0.5f}, 0.5f, 1},  // a frame's end belongs to the next frame
        TimingCase{{0.5f, 1.5f}, {2.0f}, 2.0f, 1},  // exactly the cycle: the last frame
        TimingCase{{0.5f, 1.5f}, {4.0f}, 2.0f, 1},  // whole cycles keep the time at the end
        TimingCase{{0.5f, 1.5f}, {1000001.f}, 1.0f, 1},
        TimingCase{{0.f, 0.f}, {3.f}, 3.f, 1},      // no cycle: the clock runs, the last frame shows
        TimingCase{{-1.f, 0.5f}, {3.f}, 3.f, 1},    // a negative total never wraps (and never hangs)
        TimingCase{{}, {1.f}, 1.f, -1}));

}  // namespace
