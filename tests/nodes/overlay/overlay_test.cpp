// Clock3D, Messages and X Day: hands placed at 3:00 and 9:30, the message
// cycle's timing, X Day on the day, before it and after it, scene files
// round-tripped byte for byte, malformed message lists and dates (one log
// line, the node idle), and the overlays drawn headless.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../support/headless_device.h"
#include "../../support/pixels.h"
#include "base/fixed_text.h"
#include "log/log.h"
#include "nodes/all_types.h"
#include "nodes/overlay/clock3d.h"
#include "nodes/overlay/messages.h"
#include "nodes/overlay/x_day.h"
#include "platform/file_io.h"
#include "platform/window_system.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// Builds one scene-file node element with an empty tree path. The properties are pasted in
// unescaped, so callers must pass well-formed XML fragments.
std::string Node(const char* type, const char* name, const std::string& properties) {
  return std::string("<Node><Name val=\"") + name + "\"></Name><TreePath val=\"\"></TreePath><Type val=\"" + type +
         "\"></Type><Properties>" + properties + "</Properties></Node>\n";
}

// Wraps node elements in a scene document with an empty controller list, the text that
// LoadSceneFromText is given in every test here.
std::string SceneText(const std::string& nodes) {
  return "<?xml version=\"1.0\"?><Scene><SceneObjects>" + nodes + "</SceneObjects><SceneControllers/></Scene>";
}

// Builds one message record with y fixed at 20 and h at 50. x and w are taken as text so that
// malformed values such as "12abc" can be fed in. It is marked maybe_unused because the picture
// half, built when KETRA_PICTURE_TESTS is defined, writes its record by hand.
[[maybe_unused]] std::string Message(const std::string& name, const std::string& x = "10", const std::string& w = "100") {
  return "<message><txt_name val=\"" + name + "\"/><txt_path val=\"Data/Textures/\"/><x val=\"" + x +
         "\"/><y val=\"20\"/><w val=\"" + w + "\"/><h val=\"50\"/></message>";
}

#ifndef KETRA_PICTURE_TESTS  // the parsing half: run under the sanitizers too

// Each test gets a fresh Scene running on deviceless services, so nodes load and update without a
// GPU.
class Overlays : public ::testing::Test {
 protected:
  Overlays() { scene.Initialise(); }
  void Load(const std::string& nodes) {
    std::string text = SceneText(nodes);
    // An ASSERT inside a helper only leaves the helper, so a failed load lets the test go on. The
    // later Find then yields null, and the callers' ASSERT checks stop the test there.
    ASSERT_EQ(scene.LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
  }
  template <class T>
  T* Find(const char* name) {
    // Yields null both when no node has the name and when the node is of another type.
    return dynamic_cast<T*>(scene.FindNodeByName(name));
  }
  // The log's lines written while fn runs.
  template <class Fn>
  std::string Logged(Fn&& fn) {
    // Logging is switched on only while fn runs, and the file is closed before it is read back.
    // Each call writes to the same temp path.
    const std::string path = testing::TempDir() + "overlay_log.txt";
    TheLog().Enable();
    TheLog().Open(path.c_str());
    fn();
    TheLog().Close();
    TheLog().SetEnabled(false);
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes, nullptr);
    return std::string(bytes.begin(), bytes.end());
  }

  // Declared before scene because members are initialised in declaration order and scene is built
  // with a reference to these services.
  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
};

// [SECTION] Clock3D

TEST_F(Overlays, Clock3DTurnsItsHands) {
  // MA_Object differs from the node's name only in letter case, yet the minute checks below expect
  // that hand to turn. SA_Object names no node, so there is no second hand until the CopyText
  // below.
  Load(Node("Clock3D", "clock",
            "<x val=\"1\"/><y val=\"2\"/><z val=\"3\"/><HA_Object val=\"hour\"/><HA_ZOffset val=\"0.5\"/>"
            "<MA_Object val=\"MINUTE\"/><SA_Object val=\"nothing here\"/>") +
       Node("PointLight", "hour", "") + Node("PointLight", "minute", ""));
  auto* clock = Find<Clock3D>("clock");
  SceneNode* hour = scene.FindNodeByName("hour");
  SceneNode* minute = scene.FindNodeByName("minute");
  ASSERT_TRUE(clock && hour && minute);
  struct Case {
    int h, m, s;
    float hourDegrees, minuteDegrees;
  };
  // The hour angle is 30 degrees per hour plus half a degree per minute; the minute angle is 6 per
  // minute plus 0.1 per second. So 9:30 gives 270+15=285 and 180, and 12:15:30 gives 360+7.5=367.5
  // and 90+3=93. Only the cos and sin of these angles are checked, so 21:30 and 367.5 pass whether
  // or not the hour wraps.
  const Case cases[] = {{3, 0, 0, 90, 0}, {9, 30, 0, 285, 180}, {21, 30, 0, 285, 180}, {12, 15, 30, 367.5f, 93}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
    clock->PlaceHands(c.h, c.m, c.s);
    // Turned about x by -angle: the hand's up axis (row 1) goes to (0, cos, -sin).
    float a = c.hourDegrees * 3.14159265f / 180;
    EXPECT_NEAR(hour->rotation.m[1][1], std::cos(a), 1e-5);
    EXPECT_NEAR(hour->rotation.m[1][2], -std::sin(a), 1e-5);
    EXPECT_NEAR(hour->rotation.m[0][0], 1, 1e-6);
    // The offset along the turned up axis, from the clock's place.
    EXPECT_NEAR(hour->position[0], 1, 1e-5);
    // 0.5 is the HA_ZOffset from the loaded properties.
    EXPECT_NEAR(hour->position[1], 2 + 0.5f * std::cos(a), 1e-5);
    EXPECT_NEAR(hour->position[2], 3 - 0.5f * std::sin(a), 1e-5);
    float b = c.minuteDegrees * 3.14159265f / 180;
    EXPECT_NEAR(minute->rotation.m[1][1], std::cos(b), 1e-5);
    EXPECT_NEAR(minute->rotation.m[1][2], -std::sin(b), 1e-5);
    EXPECT_NEAR(minute->position[1], 2, 1e-5);  // no offset
    EXPECT_EQ(minute->transformDirty, 2);
  }
  // The clock's own turn carries the hands along: a quarter turn about y.
  clock->rotation = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
  clock->PlaceHands(3, 0, 0);
  // At 3:00 the offset direction is (0,0,-1). As a row vector times the clock's matrix it becomes
  // (-1,0,0), so the 0.5 offset moves x from 1 to 0.5 and leaves z at 3.
  EXPECT_NEAR(hour->position[0], 1 - 0.5f, 1e-5);
  EXPECT_NEAR(hour->position[2], 3, 1e-5);
  // A hand named later is found then.
  CopyText(clock->SA_Object, "minute");
  clock->PlaceHands(0, 0, 15);
  // 15 seconds at 6 degrees each is 90 degrees, where cos is 0.
  EXPECT_NEAR(minute->rotation.m[1][1], 0, 1e-5);  // the second hand at 90 degrees
}

// [SECTION] Messages

TEST_F(Overlays, MessagesFirstShowAtFullOpacityAfterDelayAndFade) {
  Load(Node("Messages", "msg",
            "<FideTime val=\"1.5\"/><ShowTime val=\"4\"/><DelayToShow val=\"3\"/>" + Message("a.tga")));
  auto* m = Find<Messages>("msg");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->messages.size(), 1u);
  EXPECT_FALSE(m->idle);
  scene.StartPlaying();
  EXPECT_EQ(m->current, 0);
  // 1/64 is exact in binary, so t matches the summed update time with no drift over the 12
  // simulated seconds.
  const float step = 1.0f / 64;
  float firstFull = -1, firstOut = -1;
  for (int i = 1; i <= 64 * 12; ++i) {
    scene.Update(step);
    float t = float(i) * step;
    if (firstFull < 0 && m->alpha >= 1) firstFull = t;
    // Only a phase of 3 seen after full opacity counts, so the phase value before the fade-in
    // cannot set firstOut.
    if (firstFull > 0 && firstOut < 0 && m->phase == 3) firstOut = t;
  }
  // DelayToShow 3 plus FideTime 1.5 gives full opacity at 4.5; ShowTime 4 moves the phase to 3 at
  // 8.5. Two steps of tolerance cover the frame in which each boundary is crossed.
  EXPECT_NEAR(firstFull, 4.5f, 2 * step);
  EXPECT_NEAR(firstOut, 4.5f + 4, 2 * step);
  // A new play start begins the cycle again.
  scene.StopPlaying();
  scene.StartPlaying();
  EXPECT_EQ(m->phase, 0);
  EXPECT_FLOAT_EQ(m->alpha, 0);
}

TEST_F(Overlays, MalformedMessageListsLeaveTheNodeIdleWithOneLogLine) {
  struct Case {
    const char* what;
    std::string messages;
    const char* logged;
  };
  std::string many;
  // One record more than kMaxMessages; the expected log text says more than 256.
  for (int i = 0; i < Messages::kMaxMessages + 1; ++i) many += Message("m.tga");
  const Case cases[] = {
      {"no picture", Message("a.tga") + Message(""), "message 1 has no picture"},
      {"x not a number", Message("a.tga", "12abc"), "not a number"},
      {"zero width", Message("a.tga", "10", "0"), "not positive"},
      {"long name", Message(std::string(300, 'n')), "longer than 255"},
      {"too many", many, "more than 256 messages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Load runs inside Logged, so only the lines written while loading this case are captured.
    std::string log = Logged([&] { Load(Node("Messages", "bad", c.messages)); });
    auto* m = Find<Messages>("bad");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->idle);
    EXPECT_NE(log.find("Messages \"bad\""), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("stays idle"), std::string::npos);
    scene.StartPlaying();
    // 400 updates of 0.05 s play 20 seconds, far past any delay and fade.
    for (int i = 0; i < 400; ++i) scene.Update(0.05f);
    EXPECT_FLOAT_EQ(m->alpha, 0);  // never shown
    scene.StopPlaying();
    // Deleting the node lets the next case load another node named "bad" that Find will return.
    scene.DeleteNode(m);
  }
}

// [SECTION] X Day

TEST_F(Overlays, XDayCountsDownAndShowsItsPictureOnTheDay) {
  Load(Node("X Day", "x", "<day val=\"20\"/><month val=\"6\"/><year val=\"2027\"/>"));
  auto* x = Find<XDay>("x");
  ASSERT_NE(x, nullptr);
  EXPECT_FALSE(x->idle);
  struct Case {
    int y, m, d;
    bool xDay;
    int tens, units;
  };
  const Case cases[] = {
      {2027, 6, 20, true, 0, 0},   // the day itself
      {2027, 6, 21, true, 0, 0},   // after it
      {2028, 1, 1, true, 0, 0},
      {2027, 6, 15, false, 0, 5},  // 5 days before, leading 0
      {2027, 6, 19, false, 0, 1},
      {2027, 5, 31, false, 2, 0},  // across a month end
      {2026, 12, 2, false, 9, 9},  // 200 days before: capped
      {2027, 3, 12, false, 9, 9},  // exactly 100
      {2027, 3, 13, false, 9, 9},
      {2027, 3, 14, false, 9, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // Worked counts up to 20 June 2027: from 31 May the gap is 20 days, giving tens 2 and units 0.
    // From 12 March it is 19+30+31+20=100 days, shown as 99 like every gap of 100 or more; 14
    // March is 98.
    XDay::Shown s = x->ShownOn(c.y, c.m, c.d);
    EXPECT_EQ(s.xDay, c.xDay);
    if (!c.xDay) {
      EXPECT_EQ(s.tens, c.tens);
      EXPECT_EQ(s.units, c.units);
    }
  }
  // 2024 has a 29 February, so 28 February to 1 March is two days.
  EXPECT_EQ(XDay::DaysBetween(2024, 2, 28, 2024, 3, 1), 2);  // a leap year
  EXPECT_EQ(XDay::DaysBetween(2023, 12, 31, 2024, 1, 1), 1);
}

TEST_F(Overlays, MalformedDatesLeaveXDayIdleWithOneLogLine) {
  struct Case {
    const char* day;
    const char* month;
    const char* year;
  };
  // February 30, February 29 in the common year 2027, month 13, day 0, a non-number, a negative
  // year and April 31.
  const Case cases[] = {{"30", "2", "2027"}, {"29", "2", "2027"}, {"1", "13", "2027"}, {"0", "1", "2027"},
                        {"abc", "1", "2027"}, {"1", "1", "-5"},   {"31", "4", "2027"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    std::string log = Logged([&] {
      Load(Node("X Day", "bad",
                std::string("<day val=\"") + c.day + "\"/><month val=\"" + c.month + "\"/><year val=\"" + c.year +
                    "\"/>"));
    });
    auto* x = Find<XDay>("bad");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->idle);
    EXPECT_NE(log.find("X Day \"bad\""), std::string::npos) << log;
    EXPECT_NE(log.find("is not a date; the node stays idle"), std::string::npos) << log;
    scene.DeleteNode(x);
  }
  // 2028 is a leap year, so its 29 February is accepted.
  Load(Node("X Day", "leap", "<day val=\"29\"/><month val=\"2\"/><year val=\"2028\"/>"));
  EXPECT_FALSE(Find<XDay>("leap")->idle);
}

TEST_F(Overlays, RoundTripByteForByte) {
  Load(Node("Messages", "msg", "<ShowTime val=\"5\"/>" + Message("a.tga") + Message("b.tga", "300", "64")) +
       Node("X Day", "x",
            "<BackTexture_filname val=\"back.tga\"/><BackTexture_path val=\"Data/Textures/\"/>"
            "<DigitX val=\"12\"/><day val=\"3\"/><month val=\"4\"/><year val=\"2030\"/>") +
       Node("Clock3D", "clock", "<HA_Object val=\"h\"/><SA_ZOffset val=\"0.25\"/><x val=\"4\"/>"));
  // Floats are saved with six decimals, as "300.000000" and "0.250000" show, while the year is
  // saved as a plain integer. A Mat_Rotate element is expected although no rotation was loaded.
  std::string saved = scene.SaveSceneToText();
  for (const char* element : {"<message>", "<txt_name val=\"b.tga\">", "<x val=\"300.000000\">",
                              "<BackTexture_filname val=\"back.tga\">", "<year val=\"2030\">",
                              "<HA_Object val=\"h\">", "<SA_ZOffset val=\"0.250000\">", "<Mat_Rotate>"})
    EXPECT_NE(saved.find(element), std::string::npos) << element;
  DevicelessServices secondOffline;
  Scene second{ProgramTypes(), secondOffline};
  second.Initialise();
  ASSERT_EQ(second.LoadSceneFromText(saved.data(), saved.size()), kSceneLoaded);
  // Reloading the saved text into a second scene and saving again must give identical bytes.
  EXPECT_EQ(second.SaveSceneToText(), saved);
  auto* m = dynamic_cast<Messages*>(second.FindNodeByName("msg"));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->messages.size(), 2u);
  EXPECT_FLOAT_EQ(m->messages[1].w, 64);
}

#else  // the pictures, drawn on the headless device

// [SECTION] Pictures (no picture files: the quads come out white)

constexpr uint32_t kW = 256, kH = 192;

class OverlayPictures : public ::testing::Test {
 protected:
  // One headless device is shared by the whole suite; only the Scene is rebuilt for each test.
  static void SetUpTestSuite() { gpu_ = std::make_unique<HeadlessServices>("overlay nodes test", kW, kH); }
  static void TearDownTestSuite() {
    gpu_.reset();
    VideoShutdown();
  }
  void SetUp() override {
    // If the device failed to start, each test fails here rather than drawing.
    ASSERT_TRUE(gpu_->ready);
    scene_ = std::make_unique<Scene>(ProgramTypes(), gpu_->services);
    scene_->Initialise();
  }
  void Frame(float seconds) {
    RenderDevice& d = gpu_->device;
    d.SetViewport(0, 0, kW, kH);
    // The frame is cleared to opaque black; Pixel masks off alpha, so black reads as 0.
    d.Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    d.BeginScene();
    d.SetRenderState(kRsLighting, 0);
    d.SetRenderState(kRsCullMode, kCullNone);
    scene_->Update(seconds);
    scene_->Render(false);
    d.EndScene();
  }
  // Takes fractions of the frame and truncates them to pixels, e.g. 0.1 x 256 = 25.6 gives column
  // 25.
  uint32_t Pixel(float fx, float fy) {
    return BackBufferPixel(*gpu_->device.Device(), uint32_t(fx * kW), uint32_t(fy * kH)) & 0xFFFFFF;
  }
  void Load(const std::string& nodes) {
    std::string text = SceneText(nodes);
    ASSERT_EQ(scene_->LoadSceneFromText(text.data(), text.size()), kSceneLoaded);
    // Play starts on load, so the nodes run from the first Frame.
    scene_->StartPlaying();
  }

  static inline std::unique_ptr<HeadlessServices> gpu_;
  std::unique_ptr<Scene> scene_;
};

TEST_F(OverlayPictures, XDayPanelInTheBottomLeftCorner) {
  Load(Node("X Day", "x", "<Width val=\"256\"/><Height val=\"192\"/><year val=\"2000\"/>"));
  // The panel's 256 x 192 is a quarter of 1024 x 768 each way, so it covers columns 0 to 63 and
  // rows 144 to 191. The test samples column 25, row 172 inside it, column 76 to its right and row
  // 134 above it. Year 2000 is long past, so the X Day picture shows.
  Frame(0.02f);
  EXPECT_EQ(Pixel(0.1f, 0.9f), 0xFFFFFFu);   // inside 256 x 192 of the 1024 x 768 frame
  EXPECT_EQ(Pixel(0.3f, 0.9f), 0u);          // right of it
  EXPECT_EQ(Pixel(0.1f, 0.7f), 0u);          // above it
}

TEST_F(OverlayPictures, MessageDrawnWhereItsRecordSaysOnceFadedIn) {
  // Scaled from 1024 x 768 to 256 x 192, the record covers columns 128 to 191 and rows 96 to 143.
  // Samples at 0.6 land inside; 0.4 across and 0.8 down land outside it.
  Load(Node("Messages", "m",
            "<FideTime val=\"0.5\"/><ShowTime val=\"10\"/><DelayToShow val=\"0.5\"/>" +
                std::string("<message><txt_name val=\"none.tga\"/><x val=\"512\"/><y val=\"384\"/>"
                            "<w val=\"256\"/><h val=\"192\"/></message>")));
  Frame(0.02f);
  EXPECT_EQ(Pixel(0.6f, 0.6f), 0u);  // still waiting
  // 60 frames of 0.025 s bring the total to 1.52 s. That is past the 0.5 s delay and 0.5 s fade,
  // and well within the 10 s show time.
  for (int i = 0; i < 60; ++i) Frame(0.025f);
  EXPECT_EQ(Pixel(0.6f, 0.6f), 0xFFFFFFu);
  EXPECT_EQ(Pixel(0.4f, 0.6f), 0u);
  EXPECT_EQ(Pixel(0.6f, 0.8f), 0u);
}

#endif

}  // namespace
