// Fuzz target: the GUI description reader on arbitrary bytes, as each kind of
// top-level file and as a bare block, into a fresh manager. A refused text
// must leave the tree exactly as it was.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "platform/input_devices.h"

namespace {
int CountTree(const Widget* widget) {
  int count = 1;
  for (int i = 0; i < widget->GetChildCount(); ++i) count += CountTree(widget->ChildAt(i));
  return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  GuiManager gui(nullptr, nullptr);
  gui.Init("", "");
  gui.CreateWindow("IDW_Host", 0, 0, 600, 500);
  for (GuiFileKind kind : {GuiFileKind::kWindow, GuiFileKind::kPanel, GuiFileKind::kRolloutCollector}) {
    int before = CountTree(&gui);
    GuiDescriptionResult result = LoadGuiText(gui, kind, text, "IDW_Host");
    if (!result.ok && (result.created != 0 || CountTree(&gui) != before || result.error.empty())) __builtin_trap();
  }
  int before = CountTree(&gui);
  GuiDescriptionResult result = ParseGuiBlock(gui, text, "IDW_Host");
  if (!result.ok && CountTree(&gui) != before) __builtin_trap();
  // What was built is usable: shown, fed a frame and drawn.
  for (int i = 0; i < gui.GetChildCount(); ++i) gui.ChildAt(i)->Show();
  gui.Update(InputState(), true, 1000);
  gui.Draw();
  return 0;
}
