// The GUI description reader on hand-written files and texts: every kind
// with its fields, kind words in any letter case, nested blocks, quoted
// captions, and the faults (a text that ends inside a block, a caption or an
// entry, numbers that do not parse, unknown words, names and texts past the
// limits), which must be refused with their line and build nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_description.h"
#include "gui/gui_manager.h"

namespace {
// Folder of hand-written description files used by the file-based cases.
const std::string kFixtures = std::string(KETRA_TEST_DATA) + "/gui_description/";

// Counts a widget and all its descendants. Comparing this count with `before` shows that a refused
// text left the tree unchanged.
int CountTree(const Widget* widget) {
  int count = 1;
  for (int i = 0; i < widget->GetChildCount(); ++i) count += CountTree(widget->ChildAt(i));
  return count;
}

class GuiDescriptionTest : public ::testing::Test {
 protected:
  // Init's result is not checked here. The host window is the parent every parsed block goes
  // under, and `before` counts the manager, the host and anything the skin made.
  void SetUp() override {
    gui.Init((std::string(KETRA_TEST_DATA) + "/gui/test_skin.xml").c_str(), KETRA_TEST_DATA "/gui/");
    gui.CreateWindow("IDW_Host", 0, 0, 600, 500);
    before = CountTree(&gui);
  }
  const char* ParentName(const char* name) {
    Widget* widget = gui.FindWidget(name);
    return widget != nullptr && widget->GetParent() != nullptr ? widget->GetParent()->GetName() : "<none>";
  }
  GuiManager gui{nullptr, nullptr};
  int before = 0;
};

TEST_F(GuiDescriptionTest, AWindowFileBuildsEveryKindNestedWithItsFieldsInAnyLetterCase) {
  GuiDescriptionResult result = LoadWindowFile(gui, kFixtures + "nested_window.txt");
  ASSERT_TRUE(result.ok) << result.error;
  // The message indexes warnings[0] only when the check fails, that is, only when the list is not
  // empty.
  EXPECT_TRUE(result.warnings.empty()) << result.warnings[0];
  // 20 is the number of entries in `tree`: two windows and every control nested in them.
  EXPECT_EQ(result.created, 20);

  // Tree: name -> parent and kind.
  struct Expect {
    const char* name;
    const char* parent;
    const char* kind;
  };
  const Expect tree[] = {
      {"IDW_Test", "", "Window"},          {"IDT_Title", "IDW_Test", "Static"},
      {"IDT_Just", "IDW_Test", "Static"},  {"IDT_Swatch", "IDW_Test", "Static"},
      {"IDT_Panel", "IDW_Test", "Panel"},  {"IDT_Toggle", "IDT_Panel", "Button"},
      {"IDT_Image", "IDT_Panel", "Button"}, {"IDT_VScroll", "IDT_Panel", "ScrollBar"},
      {"IDT_Tabs", "IDT_Panel", "TabSheetCntrl"}, {"IDT_Sheet1", "IDT_Tabs", "TabSheet"},
      {"IDT_Check", "IDT_Sheet1", "CheckBox"}, {"IDT_Edit", "IDT_Sheet1", "EditBox"},
      {"IDT_Sheet2", "IDT_Tabs", "TabSheet"}, {"IDT_Combo", "IDT_Sheet2", "ComboBox"},
      {"IDT_List", "IDT_Sheet2", "ListBox"}, {"IDT_Tree", "IDT_Sheet2", "TreeList"},
      {"IDT_Slider", "IDT_Sheet2", "Slider"}, {"IDT_Rolls", "IDT_Panel", "RollOutCl"},
      {"IDT_Roll", "IDT_Rolls", "RollOut"},  {"IDW_Second", "", "Window"},
  };
  for (const Expect& e : tree) {
    Widget* widget = gui.FindWidget(e.name);
    ASSERT_NE(widget, nullptr) << e.name;
    EXPECT_STREQ(widget->TypeName(), e.kind) << e.name;
    EXPECT_STREQ(ParentName(e.name), e.parent) << e.name;
  }

  // Top-level windows start hidden; their contents are shown.
  EXPECT_FALSE(gui.IsVisible("IDW_Test"));
  EXPECT_FALSE(gui.IsVisible("IDW_Second"));
  EXPECT_TRUE(gui.IsVisible("IDT_Panel"));
  EXPECT_EQ(gui.GetX("IDW_Test"), 100);
  EXPECT_EQ(gui.GetY("IDW_Test"), 50);
  EXPECT_EQ(gui.GetWidth("IDT_Panel"), 380);
  EXPECT_EQ(gui.GetHeight("IDT_Panel"), 200);

  // Captions: quoted words joined by single blanks; "" is empty.
  EXPECT_STREQ(gui.GetText("IDW_Test"), "Test window");
  EXPECT_STREQ(gui.GetText("IDT_Title"), "Centred and framed");
  EXPECT_STREQ(gui.GetText("IDT_Swatch"), "");
  EXPECT_STREQ(gui.GetText("IDT_Sheet2"), "Second");
  EXPECT_STREQ(gui.GetText("IDT_Edit"), "0.5");

  // Static: align 1 centres, 2 justifies; framed; image mode.
  EXPECT_TRUE(gui.IsCentered("IDT_Title"));
  EXPECT_FALSE(gui.IsJustified("IDT_Title"));
  EXPECT_TRUE(gui.IsFramed("IDT_Title"));
  EXPECT_FALSE(gui.IsImageMode("IDT_Title"));
  EXPECT_FALSE(gui.IsCentered("IDT_Just"));
  EXPECT_TRUE(gui.IsJustified("IDT_Just"));
  EXPECT_FALSE(gui.IsFramed("IDT_Just"));
  EXPECT_TRUE(gui.IsImageMode("IDT_Swatch"));
  // Buttons: centred flag and style; the scroll bar's orientation.
  EXPECT_TRUE(gui.IsCentered("IDT_Toggle"));
  EXPECT_EQ(gui.GetStyle("IDT_Toggle"), 2);
  EXPECT_FALSE(gui.IsCentered("IDT_Image"));
  EXPECT_EQ(gui.GetStyle("IDT_Image"), 3);
  EXPECT_STREQ(gui.GetText("IDT_Image"), "Image toggle");
  EXPECT_EQ(gui.GetStyle("IDT_VScroll"), 1);
  // A tab strip shows its first sheet only.
  EXPECT_TRUE(gui.IsVisible("IDT_Sheet1"));
  EXPECT_FALSE(gui.IsVisible("IDT_Sheet2"));
}

// The reader's own cases, each a block under the host window.
TEST_F(GuiDescriptionTest, BlocksReadCaptionsFieldsAndMissingBlocksAsTheFormatSays) {
  // One block of text with what it must produce: captions by name, names that must not exist, the
  // number of widgets built and the number of warnings.
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::pair<const char*, const char*>> captions;  // name -> caption
    std::vector<const char*> absent;
    int created;
    size_t warnings;
  };
  const Case cases[] = {
      {"blanks inside a caption become one", R"(begin CheckBox A 0 0 9 9 "A   B" end)", {{"A", "A B"}}, {}, 1, 0},
      {"two quotes alone are empty", R"(begin CheckBox A 0 0 9 9 "" end)", {{"A", ""}}, {}, 1, 0},
      {"one quoted word", R"(begin CheckBox A 0 0 9 9 "OK" end)", {{"A", "OK"}}, {}, 1, 0},
      {"the opening character is dropped whatever it is", R"(begin CheckBox A 0 0 9 9 xOK" end)", {{"A", "OK"}}, {}, 1, 0},
      {"a caption spread over lines", "begin CheckBox A 0 0 9 9 \"one\n  two\" end", {{"A", "one two"}}, {}, 1, 0},
      {"a Static captioned Button makes only the Static",
       R"(begin Static S 0 0 9 9 0 0 0 "Button" end)", {{"S", "Button"}}, {}, 1, 0},
      {"a centred toggle button reads no image file",
       R"(begin Button B 0 0 9 9 1 2 "Caption" Button C 0 0 9 9 0 0 "Next" end)",
       {{"B", "Caption"}, {"C", "Next"}}, {}, 2, 0},
      {"an image toggle reads its image file before the caption",
       R"(begin Button B 0 0 9 9 1 3 "knob.png" "Caption" end)", {{"B", "Caption"}}, {}, 1, 0},
      {"a panel without begin stays empty and the next entry's first word is lost",
       R"(begin Panel P 0 0 9 9 "" CheckBox A 0 0 9 9 "a" end)", {{"P", ""}}, {"A"}, 1, 7},
      {"an empty block", "begin end", {}, {}, 0, 0},
      {"signed and plus numbers", R"(begin CheckBox A -5 +5.5 1e2 .5 "x" end)", {{"A", "x"}}, {}, 1, 0},
  };
  // Every case builds a control named A. A separate manager per case keeps one case's widgets from
  // being found or counted in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiManager fresh{nullptr, nullptr};
    fresh.Init("", "");
    fresh.CreateWindow("IDW_Host", 0, 0, 600, 500);
    // Parsed as a block under "IDW_Host" of the fresh manager, not the fixture's.
    GuiDescriptionResult result = ParseGuiBlock(fresh, c.text, "IDW_Host");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.created, c.created);
    EXPECT_EQ(result.warnings.size(), c.warnings);
    for (const auto& [name, caption] : c.captions) {
      ASSERT_NE(fresh.FindWidget(name), nullptr) << name;
      EXPECT_STREQ(fresh.GetText(name), caption) << name;
    }
    for (const char* name : c.absent) EXPECT_EQ(fresh.FindWidget(name), nullptr) << name;
  }
  // The numbers of the last case.
  GuiManager fresh{nullptr, nullptr};
  fresh.Init("", "");
  fresh.CreateWindow("IDW_Host", 0, 0, 600, 500);
  ASSERT_TRUE(ParseGuiBlock(fresh, R"(begin CheckBox A -5 +5.5 1e2 .5 "x" end)", "IDW_Host").ok);
  EXPECT_EQ(fresh.GetX("A"), -5);
  EXPECT_EQ(fresh.GetY("A"), 5.5f);
  EXPECT_EQ(fresh.GetWidth("A"), 100);
  EXPECT_EQ(fresh.GetHeight("A"), 0.5f);
}

TEST_F(GuiDescriptionTest, UnknownWordsAreSkippedOneByOneAndReportedWithTheirLines) {
  // The rollout collector file needs a parent named "IDNE_NodeED". `before` is recounted so it
  // includes the new panel.
  gui.CreatePanel("IDW_Host", "IDNE_NodeED", 0, 0, 300, 400);
  before = CountTree(&gui);
  GuiDescriptionResult result = LoadRolloutCollectorFile(gui, kFixtures + "unknown_kinds.txt", "IDNE_NodeED");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.created, 3);
  EXPECT_STREQ(ParentName("IDD_Unknown"), "IDNE_NodeED");
  EXPECT_STREQ(ParentName("IDU_After"), "IDD_Unknown");
  EXPECT_STREQ(gui.GetText("IDU_Check"), "built");
  ASSERT_EQ(result.warnings.size(), 3u);
  EXPECT_NE(result.warnings[0].find("unknown_kinds.txt:3: skipped 'Knob'"), std::string::npos) << result.warnings[0];
  EXPECT_NE(result.warnings[1].find(":3: skipped 'IDU_Knob'"), std::string::npos) << result.warnings[1];
  EXPECT_NE(result.warnings[2].find(":5: skipped 'Gauge'"), std::string::npos) << result.warnings[2];
}

// Faults: the text is refused with its line and reason, and the tree is as
// it was (nothing built half-way).
TEST_F(GuiDescriptionTest, DamagedFilesAreRefusedWithLineAndReasonAndBuildNothing) {
  // The file to load, the kind it is loaded as, and a part of the expected refusal message.
  struct Case {
    const char* file;
    GuiFileKind kind;
    const char* error;  // expected part of the message
  };
  const Case cases[] = {
      {"ends_inside_block.txt", GuiFileKind::kPanel, "ends_inside_block.txt:5: the text ends inside the block of Panel 'IDP_Inner'"},
      {"ends_inside_caption.txt", GuiFileKind::kPanel, "ends_inside_caption.txt:3: the text ends inside the quoted caption of Button 'IDP_One'"},
      {"ends_inside_entry.txt", GuiFileKind::kPanel, "ends_inside_entry.txt:3: the text ends where width of EditBox 'IDP_Edit' was expected"},
      {"bad_number.txt", GuiFileKind::kPanel, "bad_number.txt:4: '12abc' is not a number (y of Button 'IDP_Bad')"},
      {"bad_integer.txt", GuiFileKind::kPanel, "bad_integer.txt:3: '1.5' is not a whole number (align of Static 'IDP_Bad')"},
      {"wrong_kind.txt", GuiFileKind::kPanel, "wrong_kind.txt:1: the text begins with 'Window', not \"Panel\""},
      {"empty.txt", GuiFileKind::kRolloutCollector, "empty.txt:1: the text is empty"},
      {"no_such_file.txt", GuiFileKind::kWindow, "no_such_file.txt: cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each refused load must build nothing. That lets the same fixture tree serve every case, with
    // `before` unchanged throughout.
    GuiDescriptionResult result = LoadGuiFile(gui, c.kind, kFixtures + c.file, "IDW_Host");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.created, 0);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_EQ(CountTree(&gui), before);
  }
}

TEST_F(GuiDescriptionTest, NamesWordsCaptionsAndNestingPastTheLimitsAreRefused) {
  const std::string name128(128, 'n');
  const std::string word256(256, 'w');
  // 252 characters plus the two quotes make 254, which fits.
  const std::string caption254 = "\"" + std::string(252, 'c') + "\"";  // 254 with quotes: fits
  // 100 + 1 + 153 = 254 characters inside the quotes, plus 2 quotes, makes 256. The blank in the
  // middle shows that the limit counts the joined caption.
  const std::string caption256 = "\"" + std::string(100, 'c') + " " + std::string(153, 'c') + "\"";
  // The block read first is one level; each panel inside adds one.
  auto nested = [](int panels) {
    // nested(2) gives "begin Panel P0 0 0 9 9 "" begin Panel P1 0 0 9 9 "" begin  end end end".
    // That is one level for the outer begin plus one per panel, so kGuiMaxDepth − 1 panels reach
    // exactly kGuiMaxDepth levels.
    std::string open, close;
    for (int i = 0; i < panels; ++i) {
      open += "Panel P" + std::to_string(i) + " 0 0 9 9 \"\" begin ";
      close += " end";
    }
    return "begin " + open + close + " end";
  };
  struct Case {
    const char* what;
    std::string text;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"a name of 127 characters", "begin CheckBox " + std::string(127, 'n') + " 0 0 9 9 \"\" end", nullptr},
      {"a name of 128 characters", "begin CheckBox " + name128 + " 0 0 9 9 \"\" end", "longer than 127"},
      {"a word of 256 characters", "begin " + word256 + " end", "a word of more than 255"},
      {"a caption of 254 characters", "begin CheckBox A 0 0 9 9 " + caption254 + " end", nullptr},
      {"a caption of 256 characters", "begin CheckBox A 0 0 9 9 " + caption256 + " end", "longer than 255"},
      {"blocks 32 deep", nested(kGuiMaxDepth - 1), nullptr},
      {"blocks 33 deep", nested(kGuiMaxDepth), "nested more than 32"},
      {"not a number", "begin CheckBox A 0 0 nan 9 \"\" end", "'nan' is not a number"},
      {"a huge number", "begin CheckBox A 0 0 1e99 9 \"\" end", "'1e99' is not a number"},
      {"a text that ends after begin", "begin", "\"end\" is missing"},
      {"a text that ends before begin", "", "where \"begin\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuiDescriptionResult result = ParseGuiBlock(gui, c.text, "IDW_Host");
    // An accepted case clears the host's children. This keeps the next case's "A" or "P0" from
    // meeting an earlier one and keeps `before` valid for the refused cases.
    if (c.error == nullptr) {
      EXPECT_TRUE(result.ok) << result.error;
      gui.FindWidget("IDW_Host")->DestroyChildren();
      continue;
    }
    // A refused case must leave the tree exactly as SetUp built it.
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    EXPECT_EQ(CountTree(&gui), before);
  }
}

TEST_F(GuiDescriptionTest, EntriesUnderAMissingParentAreReadButBuildNothing) {
  // A rollout collector file whose parent does not exist stays in step: the
  // next file still loads where it belongs.
  std::string text = R"(RolloutCollector IDD_A 0 0 9 9 "" begin CheckBox IDA_Check 0 0 9 9 "a" end)";
  // The parent named here does not exist. The entries are still read through to their end, so the
  // result is ok, but nothing is built.
  GuiDescriptionResult result = LoadGuiText(gui, GuiFileKind::kRolloutCollector, text, "IDNE_Missing");
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.created, 0);
  EXPECT_EQ(CountTree(&gui), before);
  // The same text under an existing parent builds both the collector and its CheckBox. This shows
  // the earlier load consumed the text without leaving state that blocks this one.
  result = LoadGuiText(gui, GuiFileKind::kRolloutCollector, text, "IDW_Host");
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.created, 2);
  EXPECT_STREQ(ParentName("IDA_Check"), "IDD_A");
}

TEST(GuiDataPathTest, DataNamesBecomePathsUnderTheRoot) {
  // Backslashes become slashes. Blanks inside names are kept, and exactly one slash joins the root
  // whether or not the root ends with one.
  EXPECT_EQ(GuiDataPath("/opt/editor", "Data\\Editor\\Node GUI\\Flare_GUI.txt"),
            "/opt/editor/Data/Editor/Node GUI/Flare_GUI.txt");
  EXPECT_EQ(GuiDataPath("/opt/editor/", "Data\\Editor\\a.txt"), "/opt/editor/Data/Editor/a.txt");
  // An empty root leaves the path relative.
  EXPECT_EQ(GuiDataPath("", "Data\\Editor\\a.txt"), "Data/Editor/a.txt");
}

}  // namespace
