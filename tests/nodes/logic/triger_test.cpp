// Triger and DualTriger timing: the countdown, single firing, random choice
// without repeats, chains through "Activate", and the DualTriger's two modes
// with targets A, B, C and delays 1 and 0.5.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nodes/all_types.h"
#include "../../scene/probe_types.h"
#include "nodes/logic/dual_triger.h"
#include "scene/scene.h"
#include "scene/scene_services.h"
#include "nodes/logic/triger.h"

namespace {

// A frame step that adds up exactly in binary, so firing frames are exact.
constexpr double kStep = 1.0 / 64;

// One command a probe received, stamped with the play time of the frame that delivered it; the
// defaulted == lets whole event vectors be compared with EXPECT_EQ.
struct Event {
  double time;
  std::string line;
  bool operator==(const Event&) const = default;
};

// Lets gtest print a mismatching Event as its time followed by its log line.
std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.time << " " << e.line; }

class Timing : public ::testing::Test {
 protected:
  // The mem-initializer here takes precedence over the default member initializer on scene, so the
  // scene is built from ProbeRegistry(). offline is declared before scene, so it already exists
  // when passed in.
  Timing() : scene(ProbeRegistry(), offline) {
    scene.Initialise();
    // These probes are the targets the commands address; each command a probe receives appears as
    // one line in ProbeLog().
    for (const char* name : {"A", "B", "C", "Lamp"}) {
      SceneNode* node = scene.CreateNode("Probe");
      node->SetName(name);
      scene.AddNode(node);
    }
  }

  Triger* NewTriger(const char* name, float delay) {
    auto* t = static_cast<Triger*>(scene.CreateNode("Triger"));
    t->SetName(name);
    t->timeToSend = delay;
    scene.AddNode(t);
    return t;
  }

  // An empty p1 still copies an empty first parameter, which is why expected lines such as
  // "command A Show  5" carry two spaces.
  static void AddCommand(Triger* t, const char* target, const char* command, const char* p1 = "") {
    CommandRecord record;
    std::strcpy(record.target, target);
    std::strcpy(record.command, command);
    std::strcpy(record.params.p[0], p1);
    t->commands.push_back(record);
  }

  // Every dual node gets the same two commands: "appear 1" after delay1 (1 s) and "vanish 2" after
  // delay2 (0.5 s), sent to targets in the given order.
  DualTriger* NewDual(bool sendBoth, bool cycleWork, std::vector<const char*> targets) {
    auto* d = static_cast<DualTriger*>(scene.CreateNode("DualTriger"));
    d->SetName("dual");
    std::strcpy(d->cmd1Name, "appear");
    std::strcpy(d->cmd1Params[0], "1");
    std::strcpy(d->cmd2Name, "vanish");
    std::strcpy(d->cmd2Params[0], "2");
    d->delay1 = 1.0f;
    d->delay2 = 0.5f;
    d->sendBoth = sendBoth;
    d->cycleWork = cycleWork;
    for (const char* target : targets) {
      CommandTarget t;
      std::strcpy(t.name, target);
      d->targets.push_back(t);
    }
    scene.AddNode(d);
    return d;
  }

  // Plays frames of kStep until the given time; the commands received, with
  // the time of the frame that delivered them.
  std::vector<Event> Play(double until) {
    std::vector<Event> events;
    ProbeLog().clear();
    // now_ carries over between calls, so until is an absolute time. For example, Play(3) from 0
    // runs 192 frames. The 1e-9 margin keeps rounding from adding an extra frame.
    for (; now_ < until - 1e-9; ) {
      now_ += kStep;
      scene.Update(float(kStep));
      for (const std::string& line : ProbeLog()) events.push_back({now_, line});
      ProbeLog().clear();
    }
    return events;
  }

  DevicelessServices offline;
  Scene scene{ProgramTypes(), offline};
  double now_ = 0;
};

TEST_F(Timing, TrigerFiresOnceAfterItsDelay) {
  Triger* t = NewTriger("T", 2);
  AddCommand(t, "Lamp", "Hide", "x");
  AddCommand(t, "A", "Show");
  EXPECT_TRUE(Play(3).empty());  // not playing: no countdown
  // Rewinds the clock so the expected times count from the start of play.
  now_ = 0;
  scene.StartPlaying();
  EXPECT_TRUE(t->IsActive());
  // The first frame in which the accumulated time exceeds 2 seconds.
  std::vector<Event> want = {{2 + kStep, "command Lamp Hide x 5"}, {2 + kStep, "command A Show  5"}};
  // After 128 frames the accumulated time is exactly 2, which does not exceed the delay. Both
  // commands therefore go out in frame 129, in the order they were added.
  EXPECT_EQ(Play(10), want);
  EXPECT_FALSE(t->IsActive());
  EXPECT_FALSE(scene.FindNodeByName("Lamp")->IsVisible());
}

TEST_F(Timing, TrigerWithUnevenFrames) {
  Triger* t = NewTriger("T", 2);
  AddCommand(t, "Lamp", "Hide");
  scene.StartPlaying();
  int fires = 0;
  for (int frame = 1; frame <= 20; ++frame) {
    ProbeLog().clear();
    scene.Update(0.3f);
    if (!ProbeLog().empty()) {
      ++fires;
      EXPECT_EQ(frame, 7);  // 2.1 s is the first time past 2 s
    }
  }
  EXPECT_EQ(fires, 1);
}

// Worked timing: First fires in frame 65. Second, counting from that frame, passes 0.5 s after 33
// frames, in frame 97. First restarts in frame 98 and fires in frame 162. Second then fires in
// frame 194. The next round would end after frame 256, which is Play(4)'s last frame.
TEST_F(Timing, ActivateStartsANewCountdownAndChainsTriggers) {
  Triger* first = NewTriger("First", 1);
  Triger* second = NewTriger("Second", 0.5f);
  second->activeOnStartUp = false;
  AddCommand(first, "second", "Activate");
  AddCommand(second, "Lamp", "Hide");
  AddCommand(second, "first", "Activate");  // and round again
  scene.StartPlaying();
  std::vector<Event> events = Play(4);
  // First fires one step after 1 s and activates Second, which comes later in
  // the list and so counts down already in that frame; Second re-activates
  // First, which counts from the next frame.
  std::vector<Event> want = {{1.5 + 1 * kStep, "command Lamp Hide  5"}, {3.0 + 2 * kStep, "command Lamp Hide  5"}};
  EXPECT_EQ(events, want);
}

TEST_F(Timing, RandomTrigerNeverRepeatsItself) {
  // A fixed seed keeps any std::rand draws the same from run to run.
  std::srand(1234);
  Triger* t = NewTriger("T", 0);
  AddCommand(t, "A", "Show");
  AddCommand(t, "B", "Show");
  t->isRandom = true;
  scene.StartPlaying();
  std::string previous;
  int counts[2] = {0, 0};
  for (int i = 0; i < 2000; ++i) {
    ProbeLog().clear();
    // With no delay, each reactivation fires in the very next Update, so every loop yields exactly
    // one command.
    t->SetActive(true);
    scene.Update(0.01f);
    ASSERT_EQ(ProbeLog().size(), 1u);
    EXPECT_NE(ProbeLog()[0], previous);
    previous = ProbeLog()[0];
    ++counts[previous == "command A Show  5" ? 0 : 1];
  }
  // With two commands and no repeats, the choice must alternate, so 2000 firings split exactly in
  // half.
  EXPECT_EQ(counts[0], 1000);
  EXPECT_EQ(counts[1], 1000);
}

TEST_F(Timing, RandomTrigerWithThreeCommandsVariesAndNeverRepeats) {
  std::srand(99);
  Triger* t = NewTriger("T", 0);
  AddCommand(t, "A", "Show");
  AddCommand(t, "B", "Show");
  AddCommand(t, "C", "Show");
  t->isRandom = true;
  scene.StartPlaying();
  std::string previous;
  std::vector<std::string> seen;
  for (int i = 0; i < 300; ++i) {
    ProbeLog().clear();
    // Fire is called directly, without Update, so no countdown is involved.
    t->Fire();
    ASSERT_EQ(ProbeLog().size(), 1u);
    EXPECT_NE(ProbeLog()[0], previous);
    previous = ProbeLog()[0];
    if (std::find(seen.begin(), seen.end(), previous) == seen.end()) seen.push_back(previous);
  }
  // Over 300 firings, all three commands turn up at least once.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Timing, RandomTrigerWithOneOrNoCommands) {
  Triger* one = NewTriger("One", 0);
  AddCommand(one, "A", "Show");
  one->isRandom = true;
  Triger* none = NewTriger("None", 0);
  none->isRandom = true;
  // Neither node was started playing; Fire still sends. The empty triger adds nothing, so each
  // loop logs only One's command.
  for (int i = 0; i < 5; ++i) {
    ProbeLog().clear();
    one->Fire();
    none->Fire();
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"command A Show  5"});
  }
  EXPECT_EQ(one->lastRandom, -1);  // fewer than two commands: nothing to avoid
}

TEST_F(Timing, DualTrigerAlternatingMode) {
  DualTriger* d = NewDual(false, false, {"A", "B", "C"});
  scene.StartPlaying();
  // A gets command 1 at 1 s, command 2 at 1.5 s, B command 1 at 2.5 s, ...
  // each firing one frame later than the one before.
  std::vector<Event> want = {
      {1.0 + 1 * kStep, "command A appear 1 5"}, {1.5 + 2 * kStep, "command A vanish 2 5"},
      {2.5 + 3 * kStep, "command B appear 1 5"}, {3.0 + 4 * kStep, "command B vanish 2 5"},
      {4.0 + 5 * kStep, "command C appear 1 5"}, {4.5 + 6 * kStep, "command C vanish 2 5"},
  };
  EXPECT_EQ(Play(10), want);
  EXPECT_FALSE(d->IsActive());  // after C's command 2 without cycling
}

// The seventh event is the cycle restarting at A at 359/64 s. A's vanish would fall after 6 s, so
// no more events come within Play(6).
TEST_F(Timing, DualTrigerAlternatingModeCycles) {
  NewDual(false, true, {"A", "B", "C"});
  scene.StartPlaying();
  std::vector<Event> events = Play(6);
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[6], (Event{5.5 + 7 * kStep, "command A appear 1 5"}));
}

// Each step sends command 1 to one target and command 2 to the next, wrapping from C to A, once a
// second. The step costs one extra frame each time.
TEST_F(Timing, DualTrigerSendBothMode) {
  DualTriger* d = NewDual(true, false, {"A", "B", "C"});
  scene.StartPlaying();
  std::vector<Event> want = {
      {1 + 1 * kStep, "command A appear 1 5"}, {1 + 1 * kStep, "command B vanish 2 5"},
      {2 + 2 * kStep, "command B appear 1 5"}, {2 + 2 * kStep, "command C vanish 2 5"},
      {3 + 3 * kStep, "command C appear 1 5"}, {3 + 3 * kStep, "command A vanish 2 5"},
  };
  EXPECT_EQ(Play(10), want);
  EXPECT_FALSE(d->IsActive());
}

// After C's step, the sequence starts over with A and B at 4 + 4 steps.
TEST_F(Timing, DualTrigerSendBothModeStartsOver) {
  NewDual(true, true, {"A", "B", "C"});
  scene.StartPlaying();
  std::vector<Event> events = Play(4.5);
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[6], (Event{4 + 4 * kStep, "command A appear 1 5"}));
  EXPECT_EQ(events[7], (Event{4 + 4 * kStep, "command B vanish 2 5"}));
}

// With one target, the expected times are those of the alternating mode, with delays of 1 and 0.5.
TEST_F(Timing, DualTrigerWithOneTargetAlternatesEvenInSendBothMode) {
  NewDual(true, true, {"A"});
  scene.StartPlaying();
  std::vector<Event> want = {{1.0 + 1 * kStep, "command A appear 1 5"},
                             {1.5 + 2 * kStep, "command A vanish 2 5"},
                             {2.5 + 3 * kStep, "command A appear 1 5"}};
  EXPECT_EQ(Play(2.9), want);
}

// With no targets nothing is ever sent, and the node never goes inactive.
TEST_F(Timing, DualTrigerWithoutTargetsStaysActiveAndSilent) {
  DualTriger* d = NewDual(false, false, {});
  scene.StartPlaying();
  EXPECT_TRUE(Play(5).empty());
  EXPECT_TRUE(d->IsActive());
}

TEST_F(Timing, DualTrigerActivationRestartsWithoutCycling) {
  DualTriger* d = NewDual(false, false, {"A", "B"});
  scene.StartPlaying();
  // 1.2 s is past A's command 1 at 1 + kStep, so the node is waiting to send command 2 (phase 1).
  Play(1.2);  // A has received command 1
  EXPECT_EQ(d->phase, 1);
  d->HandleCommand("Activate", 5, CommandParams());
  EXPECT_EQ(d->phase, 0);
  EXPECT_EQ(d->targetIndex, 0);
  EXPECT_EQ(d->countdown, 1.0f);
}

TEST_F(Timing, DualTrigerParametersAreCutAtPlayStart) {
  DualTriger* d = NewDual(false, false, {"A"});
  // A 200-character first parameter; StartPlaying copies it into params1 cut to 31 characters, and
  // that shortened text is what A receives.
  std::memset(d->cmd1Params[0], 'p', 200);
  d->cmd1Params[0][200] = '\0';
  scene.StartPlaying();
  EXPECT_EQ(std::strlen(d->params1.p[0]), 31u);
  std::vector<Event> events = Play(1.1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].line, "command A appear " + std::string(31, 'p') + " 5");
}

TEST_F(Timing, BothTypesJoinTheTrigerList) {
  NewTriger("T", 1);
  NewDual(false, false, {});
  // Both node types are filed under the "Triger" key of the scene index.
  const std::vector<SceneNode*>* list = scene.Index().Find("Triger");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), 2u);
}

}  // namespace
