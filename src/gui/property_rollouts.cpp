// Property rollouts: building a PropertySet's rows in a type's dialog,
// showing the bound node's values in them, applying what the user does in
// them to the node, and loading every type's panel at the editor's start.
// Depends on the GuiManager (widgets by name), the scene's PropertySet and
// TypeRegistry, and the file chooser of the standard dialogs.
//
// [SECTION] Rollouts   [SECTION] Values   [SECTION] Reading   [SECTION] Type panels
#include "gui/property_rollouts.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "gui/dialogs.h"
#include "gui/gui_description.h"
#include "gui/gui_manager.h"
#include "scene/type_registry.h"

// [SECTION] Rollouts

int BuildRollouts(GuiManager& gui, PropertySet& set, const char* dialogName) {
  if (dialogName == nullptr || dialogName[0] == '\0') return 0;
  const int count = set.Count();
  int built = 0;
  int k = 0;
  // A rollout holds one run of consecutive entries of a group: a group that
  // comes back later gets a rollout of its own, so every entry has exactly
  // one row. Entries without a group (values kept only in scene files) get
  // no row and end a run.
  for (int i = 0; i < count;) {
    const char* group = set.Entry(i).group;
    if (group[0] == '\0') {
      ++i;
      continue;
    }
    char rollout[kPropertyWidgetNameSize];
    std::snprintf(rollout, sizeof(rollout), "rollout_%s%i", dialogName, i);
    if (gui.CreateRollout(dialogName, rollout, 0, 0, 240, 30.0f * float(count) + 40) != nullptr) ++built;
    gui.SetText(rollout, group);
    int row = 0;
    for (; i < count && std::strcmp(set.Entry(i).group, group) == 0; ++i, ++row) {
      PropertyEntry& entry = set.Entry(i);
      char label[kPropertyWidgetNameSize];
      char value[kPropertyWidgetNameSize];
      std::snprintf(label, sizeof(label), "rollout_widget_%s%i", dialogName, k);
      std::snprintf(value, sizeof(value), "rollout_widget_%s%i", dialogName, k + 1);
      k += 2;
      const float y = 24.0f * float(row);
      gui.CreateStatic(rollout, label, 5, y + 2, 95, 18);
      gui.SetText(label, entry.name);
      switch (entry.kind) {
        case kPropertyFlag: gui.CreateCheckBox(rollout, value, 100, y, 95, 18); break;
        case kPropertyInt:
        case kPropertyFloat:
          gui.CreateEditBox(rollout, value, 100, y, 95, 18);
          gui.SetText(value, "0");
          gui.SetStyle(value, entry.kind == kPropertyInt ? 5 : 2);
          break;
        case kPropertyText:
          gui.CreateEditBox(rollout, value, 100, y, 95, 18);
          gui.SetText(value, "0");
          break;
        case kPropertyColour:
          gui.CreateStatic(rollout, value, 100, y, 95, 18);
          gui.SetImageMode(value, true);
          break;
        case kPropertyFile:
          gui.CreateButton(rollout, value, 100, y, 95, 18);
          gui.SetCentered(value, true);
          break;
        default: break;
      }
      CopyText(entry.widgetName, value);
    }
    gui.SetHeight(rollout, 24.0f * float(row + 1));
  }
  return built;
}

// [SECTION] Values

namespace {

// The text an entry's edit box or button shows for its value; false for the
// kinds that show no text (flag, colour).
bool ValueText(const PropertyEntry& entry, char* out, size_t size) {
  switch (entry.kind) {
    case kPropertyInt: std::snprintf(out, size, "%i", *static_cast<const int*>(entry.value)); return true;
    case kPropertyFloat: std::snprintf(out, size, "%4.4f", double(*static_cast<const float*>(entry.value))); return true;
    case kPropertyText: CopyTextTo(out, size, static_cast<const char*>(entry.value)); return true;
    case kPropertyFile: CopyTextTo(out, size, static_cast<const FileValue*>(entry.value)->file); return true;
    default: return false;
  }
}

// A value is shown as it is: a text such as "$OK$" is data, not a key of
// the caption table, so it must come back from the box unchanged.
void SetValueText(Widget* widget, const char* text) {
  const TextTable* table = Gui().texts;
  Gui().texts = nullptr;
  widget->SetText(text);
  Gui().texts = table;
}

// Writes an entry's value into its widget; with onlyChanged, leaves widgets
// that already show it, and a focused edit box, alone.
void ShowEntry(GuiManager& gui, const PropertyEntry& entry, bool onlyChanged) {
  if (entry.value == nullptr || entry.widgetName[0] == '\0') return;
  Widget* widget = gui.FindWidget(entry.widgetName);
  if (widget == nullptr) return;
  switch (entry.kind) {
    case kPropertyFlag: widget->SetState(*static_cast<const bool*>(entry.value) ? 1 : 0); return;
    case kPropertyColour: {
      const auto* c = static_cast<const ColourValue*>(entry.value);
      widget->SetColor(c->r, c->g, c->b, c->a);
      return;
    }
    default: break;
  }
  char text[Widget::kTextSize];
  if (!ValueText(entry, text, sizeof(text))) return;
  if (onlyChanged && (widget->HasFocus() || std::strcmp(widget->GetText(), text) == 0)) return;
  SetValueText(widget, text);
}

}  // namespace

void ShowValues(GuiManager& gui, const PropertySet& set) {
  for (int i = 0; i < set.Count(); ++i) ShowEntry(gui, set.Entry(i), false);
}

void SyncValues(GuiManager& gui, const PropertySet& set) {
  for (int i = 0; i < set.Count(); ++i) ShowEntry(gui, set.Entry(i), true);
}

// [SECTION] Reading

bool RolloutHooks::ChooseFile(const FileValue& current, std::string& name, std::string& folder) {
  return ::ChooseFile(name, folder, "Data/", current.filter);
}

namespace {

// The number a typed text starts with, as "%i" and "%f" read it (leading
// blanks and a plus sign allowed); 0 when it starts with none.
template <class T>
T LeadingNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '+' && text[1] != '-') ++text;
  T value = 0;
  auto [end, error] = std::from_chars(text, text + std::strlen(text), value);
  (void)end;
  return error == std::errc() ? value : T(0);
}

}  // namespace

RolloutEdit ReadWidgets(GuiManager& gui, PropertySet& set, RolloutHooks* hooks) {
  RolloutHooks defaults;
  if (hooks == nullptr) hooks = &defaults;
  RolloutEdit edit;
  SceneNode* owner = set.Owner();
  for (int i = 0; i < set.Count(); ++i) {
    PropertyEntry& entry = set.Entry(i);
    if (entry.value == nullptr || entry.widgetName[0] == '\0') continue;
    const char* widget = entry.widgetName;
    if (gui.IsEvent(widget, kEventEnter)) {
      edit.entry = i;
      if (entry.kind == kPropertyInt || entry.kind == kPropertyFloat || entry.kind == kPropertyText) {
        hooks->BeforeChange(set, i);
        const char* text = gui.GetText(widget);
        if (entry.kind == kPropertyInt) *static_cast<int*>(entry.value) = LeadingNumber<int>(text);
        if (entry.kind == kPropertyFloat) *static_cast<float*>(entry.value) = LeadingNumber<float>(text);
        if (entry.kind == kPropertyText) CopyTextTo(static_cast<char*>(entry.value), kPropertyTextSize, text);
        edit.changed = true;
        // The box shows what was stored ("abc" typed into a number is 0).
        ShowEntry(gui, entry, false);
      }
      if (owner != nullptr) owner->LoadResources();
    } else if (gui.IsEvent(widget, kEventDoubleClick)) {
      if (entry.kind == kPropertyColour) {
        edit.entry = i;
        hooks->BeforeChange(set, i);
        auto* c = static_cast<ColourValue*>(entry.value);
        gui.OpenColorPicker(&c->r, &c->g, &c->b, &c->a);
        edit.pickerOpened = true;
      }
      continue;
    } else if (gui.IsEvent(widget, kEventLeftUp)) {
      edit.entry = i;
      if (entry.kind == kPropertyFlag) {
        bool state = gui.GetState(widget) != 0;
        if (state != *static_cast<bool*>(entry.value)) {
          hooks->BeforeChange(set, i);
          *static_cast<bool*>(entry.value) = state;
          edit.changed = true;
        }
      } else if (entry.kind == kPropertyFile) {
        auto* file = static_cast<FileValue*>(entry.value);
        std::string name, folder;
        if (hooks->ChooseFile(*file, name, folder)) {
          hooks->BeforeChange(set, i);
          CopyText(file->file, name.c_str());
          CopyText(file->folder, folder.c_str());
          edit.changed = true;
        }
        if (Widget* button = gui.FindWidget(widget)) SetValueText(button, file->file);
      }
      if (owner != nullptr) owner->LoadResources();
    }
    if (entry.kind == kPropertyColour) {
      const auto* c = static_cast<const ColourValue*>(entry.value);
      gui.SetColor(widget, c->r, c->g, c->b, c->a);
    }
  }
  return edit;
}

// [SECTION] Type panels

namespace {
void NoteProblems(TypePanelsResult& out, const GuiDescriptionResult& result) {
  if (!result.ok) out.problems.push_back(result.error);
  for (const std::string& warning : result.warnings) out.problems.push_back(warning);
}
}  // namespace

TypePanelsResult LoadTypePanels(GuiManager& gui, const TypeRegistry& types, const std::string& dataRoot,
                                const char* parentName) {
  TypePanelsResult out;
  for (int i = 0; i < types.NodeTypeCount(); ++i) {
    const NodeTypeInfo* type = types.NodeTypeAt(i);
    GuiDescriptionResult result = LoadRolloutCollectorFile(gui, GuiDataPath(dataRoot, type->GuiFile()), parentName);
    if (result.ok) ++out.filesLoaded;
    NoteProblems(out, result);
    if (PropertySet* set = type->PropertySetOf()) {
      set->DeclareOnce();
      out.rolloutsBuilt += BuildRollouts(gui, *set, type->DialogName());
    }
  }
  for (int i = 0; i < types.GfxTypeCount(); ++i) {
    const GfxTypeInfo* type = types.GfxTypeAt(i);
    GuiDescriptionResult result = LoadRolloutCollectorFile(gui, GuiDataPath(dataRoot, type->GuiFile()), parentName);
    if (result.ok) ++out.filesLoaded;
    NoteProblems(out, result);
  }
  return out;
}
