// EffectCache: loading effects and templates from a pack, Find without
// regard to case, the pass loop with its render states and the double-sided
// rule, parameter setters with their conversions and bounds, and a material
// applied through the cache.
#include "../support/headless_device.h"
#include "render/effect_cache.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "media/archive_writer.h"
#include "platform/window_system.h"

namespace {

// Both programs are shared by every pass of each technique below. Each program block runs from its
// header line to its end_program line.
const char* const kPrograms =
    "vertex_program V\nvoid main() { gl_Position = vec4(0.0); }\nend_program\n"
    "fragment_program F\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nend_program\n";

// Gives five parameters, one of each kind, and two techniques. Phong has two passes: Base writes
// depth and sets no cull mode, and Add enables blending and sets CullMode CW. Simple has one pass
// that turns depth writes off. The pass-loop test relies on these counts, 2 and 1.
std::string TwoPassEffect() {
  return std::string("parameter float ambient_pow = 0.2\n"
                     "parameter vector Color = 1 1 1 1\n"
                     "parameter matrix Bones[2]\n"
                     "parameter int Lights = 3\n"
                     "parameter bool Fog\n") +
         kPrograms +
         "technique Phong\n"
         "  pass Base\n    vertex V\n    fragment F\n    ZWriteEnable = true\n  end\n"
         "  pass Add\n    vertex V\n    fragment F\n    AlphaBlendEnable = true\n    CullMode = CW\n  end\n"
         "end\n"
         "technique Simple\n  pass P\n    vertex V\n    fragment F\n    ZWriteEnable = false\n  end\nend\n";
}

// Values keeps every parameter as 32-bit words, so a float is read back from its bit pattern.
// memcpy does this without breaking aliasing rules.
float AsFloat(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

constexpr uint32_t kW = 64, kH = 48;

class EffectCacheTest : public ::testing::Test {
 protected:
  // The window is opened once and shared by every test, while SetUp builds a new device for each
  // test on that same window.
  static void SetUpTestSuite() {
    window_ = OpenHeadlessWindow("effect cache test", kW, kH);
    ASSERT_NE(window_, kNoWindow);
  }
  // This runs after the last TearDown has already released its device.
  static void TearDownTestSuite() { VideoShutdown(); }
  // Every test starts with a fresh device and a cache whose only entry, at index 0, is phong.fxo.
  // It was added with the final argument true, which FindsEffectsWithoutRegardToCase sees as
  // modelEffect 1.
  void SetUp() override {
    ASSERT_EQ(CreateHeadlessDevice(device_, window_, kW, kH), 0);
    cache_ = std::make_unique<EffectCache>(device_);
    std::vector<uint8_t> object = WriteEffectObject(TwoPassEffect());
    ASSERT_TRUE(cache_->AddEffect(object.data(), object.size(), "phong.fxo", "Data\\Shaders\\EMD\\", true));
  }
  // The cache was constructed from device_, so it is destroyed before that device is released.
  void TearDown() override {
    cache_.reset();
    device_.RestoreGammaAndRelease();
  }
  // Reads one render state from the device. The result is 0 if GetRenderState leaves v unwritten.
  uint32_t State(uint32_t state) {
    uint32_t v = 0;
    device_.GetRenderState(state, &v);
    return v;
  }

  static inline WindowHandle window_ = kNoWindow;
  RenderDevice device_;
  std::unique_ptr<EffectCache> cache_;
};

// The cache was given "phong.fxo", yet lookups with any letter case find it as "Phong". Adding the
// extension back, or using a different name, gives index -1.
TEST_F(EffectCacheTest, FindsEffectsWithoutRegardToCase) {
  EffectRef ref = cache_->Find("Phong");
  EXPECT_EQ(ref.index, 0);
  EXPECT_STREQ(ref.name, "Phong");
  EXPECT_EQ(cache_->Find("PHONG").index, 0);
  EXPECT_EQ(cache_->Find("Phong.fxo").index, -1);
  EXPECT_EQ(cache_->Find("Single").index, -1);
  // This is 1 because SetUp passed true. The pack-loaded entry below reads 0.
  EXPECT_EQ(cache_->Entry(0).modelEffect, 1);
}

// Both states are set before Begin so that a pass which leaves a state alone shows the preset
// value. Base sets no cull mode, so CCW is read during that pass. Add sets CW.
TEST_F(EffectCacheTest, PassLoopSetsEachPassesStates) {
  EffectRef ref = cache_->Find("Phong");
  device_.SetRenderState(kRsCullMode, kCullCcw);
  device_.SetRenderState(kRsAlphaBlendEnable, 0);
  cache_->Begin(ref, "Phong");
  EXPECT_EQ(cache_->GetActive().index, 0);
  std::vector<uint32_t> cullPerPass;
  int passes = 0;
  // NextPass returns true while passes remain and applies that pass's states. EndPass must close
  // each pass before the next call.
  while (cache_->NextPass(ref)) {
    cullPerPass.push_back(State(kRsCullMode));
    cache_->EndPass(ref);
    ++passes;
  }
  cache_->End(ref);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(cullPerPass, (std::vector<uint32_t>{kCullCcw, kCullCw}));
  // End does not undo the Add pass's AlphaBlendEnable, which stays 1 after the loop.
  EXPECT_EQ(State(kRsAlphaBlendEnable), 1u);
  EXPECT_EQ(cache_->GetActive().index, -1);

  // Double-sided: culling off before each pass (a pass may still set its own).
  device_.SetRenderState(kRsCullMode, kCullCcw);
  // The flag stays set for every later Begin in this test.
  cache_->SetDoubleSided(true);
  cache_->Begin(ref, "Simple");
  ASSERT_TRUE(cache_->NextPass(ref));
  // Simple sets no cull mode, so None here comes from the double-sided rule. Depth writes read 0
  // because Simple sets ZWriteEnable false.
  EXPECT_EQ(State(kRsCullMode), uint32_t(kCullNone));
  EXPECT_EQ(State(kRsZWriteEnable), 0u);
  cache_->EndPass(ref);
  EXPECT_FALSE(cache_->NextPass(ref));
  cache_->End(ref);

  // An unknown technique keeps the one used before; index -1 does nothing.
  cache_->Begin(ref, "Nothing");
  // PassCount is 1, so Simple from the previous Begin is still selected.
  EXPECT_EQ(cache_->PassCount(), 1);
  cache_->End(ref);
  // A default-constructed ref has index -1, so Begin does nothing and NextPass is false at once.
  EffectRef none;
  cache_->Begin(none, "Phong");
  EXPECT_FALSE(cache_->NextPass(none));
}

TEST_F(EffectCacheTest, SettersKeepValuesWithinTheirParameters) {
  EffectRef ref = cache_->Find("phong");
  ASSERT_NE(cache_->Values(ref, "ambient_pow"), nullptr);
  // Before any setter runs, each value holds the default from its parameter line.
  EXPECT_FLOAT_EQ(AsFloat((*cache_->Values(ref, "ambient_pow"))[0]), 0.2f);  // its default
  EXPECT_EQ((*cache_->Values(ref, "Lights"))[0], 3u);

  cache_->SetFloat(ref, "ambient_pow", 0.5f);
  const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  cache_->SetVector(ref, "Color", colour);
  // 3 matrices of 16 floats each are offered, but Bones[2] keeps only 2 × 16 = 32 words, as the
  // size check below shows.
  std::vector<float> matrices(3 * 16, 2.f);  // one more matrix than the array holds
  cache_->SetMatrixArray(ref, "Bones", matrices.data(), 3);
  // 5.7 is stored as 5, so the conversion truncates rather than rounding (rounding would give 6).
  cache_->SetFloat(ref, "Lights", 5.7f);  // converted to the int parameter
  cache_->SetInt(ref, "Fog", 9);          // any non-zero is true
  // A name the effect lacks is ignored. Values returns nullptr for it.
  cache_->SetFloat(ref, "Unknown", 1.f);
  // A setter called with an index -1 ref changes nothing, so ambient_pow stays 0.5 rather than 7.
  cache_->SetFloat(EffectRef(), "ambient_pow", 7.f);

  EXPECT_FLOAT_EQ(AsFloat((*cache_->Values(ref, "ambient_pow"))[0]), 0.5f);
  EXPECT_FLOAT_EQ(AsFloat((*cache_->Values(ref, "Color"))[3]), 0.4f);
  ASSERT_EQ(cache_->Values(ref, "Bones")->size(), 32u);
  EXPECT_FLOAT_EQ(AsFloat((*cache_->Values(ref, "Bones"))[31]), 2.f);
  EXPECT_EQ((*cache_->Values(ref, "Lights"))[0], 5u);
  EXPECT_EQ((*cache_->Values(ref, "Fog"))[0], 1u);
  EXPECT_EQ(cache_->Values(ref, "Unknown"), nullptr);
  // The setters mark the entry dirty, and CommitChanges clears the flag.
  EXPECT_TRUE(cache_->Entry(0).dirty);
  cache_->CommitChanges(ref);
  EXPECT_FALSE(cache_->Entry(0).dirty);
}

TEST_F(EffectCacheTest, LoadsEffectsAndTemplatesFromThePack) {
  ArchiveWriter writer;
  std::vector<uint8_t> good = WriteEffectObject(TwoPassEffect());
  // This technique has no pass and no end, so it cannot parse. LoadAll skips it and still reports
  // success.
  std::vector<uint8_t> bad = WriteEffectObject("technique Broken\n");
  // The template sets two parameters. A color value lists its four components separated by '%', so
  // the second component of Color is 0.25.
  std::string phong = "[material]\ntechnique = Phong\nnumparams = 2\n"
                      "name0 = ambient_pow\ntype0 = float\nvalue0 = 0.75\n"
                      "name1 = Color\ntype1 = color\nvalue1 = 0.5%0.25%1%1\n";
  ASSERT_TRUE(writer.AddFile("Data\\Shaders\\Phong.fxo", good.data(), good.size(), 0));
  ASSERT_TRUE(writer.AddFile("Data\\Shaders\\Broken.fxo", bad.data(), bad.size(), 0));
  ASSERT_TRUE(writer.AddFile("Data\\Shaders\\EMD\\Phong.emt", reinterpret_cast<const uint8_t*>(phong.data()),
                             phong.size(), 0));
  // This file lies outside Data\Shaders\, so LoadAll never adds it.
  ASSERT_TRUE(writer.AddFile("Data\\Other\\Skip.fxo", good.data(), good.size(), 0));
  std::vector<uint8_t> pack = writer.Finish();

  EffectCache cache(device_);
  // fromPack is set before SetPack and LoadAll, so effects are read from the pack bytes.
  cache.fromPack = true;
  cache.SetPack({pack.data(), pack.size()});
  EXPECT_TRUE(cache.LoadAll());
  ASSERT_EQ(cache.Count(), 1);  // the broken one is skipped, the one outside the folder ignored
  // An entry keeps its file name with the extension, and its folder with the trailing backslash.
  EXPECT_STREQ(cache.Entry(0).fileName, "Phong.fxo");
  EXPECT_STREQ(cache.Entry(0).folder, "Data\\Shaders\\");
  EXPECT_EQ(cache.Entry(0).modelEffect, 0);
  // The only template comes from Phong.emt in the EMD subfolder.
  ASSERT_EQ(cache.Templates().Count(), 1u);

  // A material made from the template sets its values on the effect.
  Material* m = cache.Templates().FindTemplate("Phong");
  ASSERT_NE(m, nullptr);
  // Apply writes each of the template's values through the cache into the effect it names.
  m->Apply(cache);
  EffectRef ref = cache.Find("Phong");
  EXPECT_FLOAT_EQ(AsFloat((*cache.Values(ref, "ambient_pow"))[0]), 0.75f);
  EXPECT_FLOAT_EQ(AsFloat((*cache.Values(ref, "Color"))[1]), 0.25f);
  m->Release();
}

}  // namespace
