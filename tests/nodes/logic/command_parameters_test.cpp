// Commands as the triggers send them: always five parameter texts, the
// unused ones empty. A command short of a value it needs changes nothing,
// on every type that takes "appear", "vanish", "setPower" and "setColor".
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>

#include "nodes/all_types.h"
#include "nodes/billboards/billboards.h"
#include "nodes/billboards/flare.h"
#include "nodes/model/model.h"
#include "nodes/particles/particale_emmiter.h"
#include "nodes/water/sky_box.h"
#include "scene/scene.h"
#include "scene/scene_services.h"

namespace {

// Each given text goes into the next slot in order, cut by snprintf to kCommandParamSize bytes
// including the terminator; slots past the last text keep what a default-constructed CommandParams
// holds.
CommandParams Params(std::initializer_list<const char*> texts) {
  CommandParams params;
  int i = 0;
  for (const char* t : texts) std::snprintf(params.p[i++], kCommandParamSize, "%s", t);
  return params;
}

// The given count is the run of leading slots holding a non-blank text, capped by the sender's
// count. For example, {"2", "", "3"} with count 5 gives 1, because the empty second slot ends the
// run before "3".
TEST(GivenParameterCount, CountsTheLeadingTextsThatHoldSomething) {
  struct Case {
    std::initializer_list<const char*> texts;
    int count, given;
  };
  const Case cases[] = {
      {{}, 5, 0},
      {{"2"}, 5, 1},
      {{"0.5", "1"}, 5, 2},
      {{"", "1"}, 5, 0},           // a gap ends the values
      {{"2", "", "3"}, 5, 1},
      {{"  ", "1"}, 5, 0},         // spaces are no value
      {{" 2"}, 5, 1},
      {{"a", "b", "c", "d", "e"}, 5, 5},
      {{"a", "b", "c", "d", "e"}, 3, 3},  // never more than the sender's count
      {{"a"}, 0, 0},
  };
  // The message names the number of texts and the count, since the texts themselves are not
  // printed.
  for (const Case& c : cases) {
    EXPECT_EQ(GivenParameterCount(Params(c.texts), c.count), c.given)
        << c.texts.size() << " texts, count " << c.count;
  }
}

// Each type with where it keeps the power and red it fades toward.
struct FadingType {
  const char* type;
  std::function<float(SceneNode*)> targetPower;
  std::function<float(SceneNode*)> targetRed;  // empty: no "setColor"
};

// Each type is paired with the target power and target red that the commands write. "Sun" is read
// through Flare's target array, with index 3 as power and index 0 as red.
const FadingType kTypes[] = {
    {"ParticaleEmmiter", [](SceneNode* n) { return static_cast<ParticaleEmmiter*>(n)->targetPower; },
     [](SceneNode* n) { return static_cast<ParticaleEmmiter*>(n)->targetColor[0]; }},
    {"Flare", [](SceneNode* n) { return static_cast<Flare*>(n)->target[3]; },
     [](SceneNode* n) { return static_cast<Flare*>(n)->target[0]; }},
    {"Sun", [](SceneNode* n) { return static_cast<Flare*>(n)->target[3]; },
     [](SceneNode* n) { return static_cast<Flare*>(n)->target[0]; }},
    {"Model", [](SceneNode* n) { return static_cast<Model*>(n)->targetPower; },
     [](SceneNode* n) { return static_cast<Model*>(n)->targetColor[0]; }},
    {"BillBoards", [](SceneNode* n) { return static_cast<BillBoards*>(n)->targetPower; }, {}},
    {"SkyBox", [](SceneNode* n) { return static_cast<SkyBox*>(n)->targetPower; }, {}},
};

TEST(CommandsAsTrigersSendThem, ACommandShortOfAValueChangesNothing) {
  for (const FadingType& t : kTypes) {
    SCOPED_TRACE(t.type);
    DevicelessServices offline;
    Scene scene{ProgramTypes(), offline};
    scene.Initialise();
    SceneNode* node = scene.CreateNode(t.type);
    ASSERT_NE(node, nullptr);
    node->SetName("Target");
    scene.AddNode(node);
    scene.StartPlaying();
    // This is the target power after play starts. "vanish" with no values and "setPower" with one
    // value must both leave it unchanged.
    const float power = t.targetPower(node);

    scene.SendCommand("Target", "vanish", Params({}));
    scene.SendCommand("Target", "setPower", Params({"0.25"}));
    EXPECT_FLOAT_EQ(t.targetPower(node), power);
    // With two leading values, the first becomes the target power.
    scene.SendCommand("Target", "setPower", Params({"0.25", "1"}));
    EXPECT_FLOAT_EQ(t.targetPower(node), 0.25f);
    // An empty first slot makes the given count 0, so the "2" in the second slot is never read.
    scene.SendCommand("Target", "appear", Params({"", "2"}));
    EXPECT_FLOAT_EQ(t.targetPower(node), 0.25f);
    // A single value is enough for "appear", and the target power becomes 1 rather than the 2 that
    // was sent.
    scene.SendCommand("Target", "appear", Params({"2"}));
    EXPECT_FLOAT_EQ(t.targetPower(node), 1.0f);

    // Types without "setColor" stop here.
    if (!t.targetRed) continue;
    const float red = t.targetRed(node);
    // The red must not already equal 128/255, or the checks below could not tell a change from no
    // change.
    ASSERT_NE(red, 128 / 255.0f);
    // Three values are one short for "setColor". With a fourth, the red 128 is stored as 128/255.
    scene.SendCommand("Target", "setColor", Params({"128", "0", "0"}));
    EXPECT_FLOAT_EQ(t.targetRed(node), red);
    scene.SendCommand("Target", "setColor", Params({"128", "0", "0", "1"}));
    EXPECT_FLOAT_EQ(t.targetRed(node), 128 / 255.0f);
  }
}

}  // namespace
