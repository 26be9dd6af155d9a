// Material rollouts: building a template's rows, showing one material's
// values in them and reading the frame's edits back.
#include "gui/material_rollout.h"

#include <cstdio>
#include <cstring>

#include "base/fixed_text.h"
#include "base/xml_values.h"
#include "gui/gui_manager.h"
#include "render/material.h"

namespace {
// ShowMaterialRollout tells rollouts apart from the dialog's other children by this prefix.
constexpr char kPrefix[] = "rolloutmtl_";
constexpr float kRowHeight = 24;

// The format must take the rollout name (%s) then the number (%i); longer names are cut to 511
// characters.
std::string Numbered(const char* format, const std::string& rollout, int k) {
  char name[512];
  std::snprintf(name, sizeof name, format, rollout.c_str(), k);
  return name;
}

// Limits a count to 0..kMaterialMaxParams so no loop indexes past the params arrays.
int ParamCount(int numparams) {
  return numparams < 0 ? 0 : (numparams > kMaterialMaxParams ? kMaterialMaxParams : numparams);
}
}  // namespace

std::string MaterialRolloutName(const MaterialTemplate& tmpl) { return std::string(kPrefix) + tmpl.name; }

// Labels take even numbers and values odd ones, so the two never share a name: template "stone",
// row 1 gives label number 2 and value number 3.
std::string MaterialLabelName(const MaterialTemplate& tmpl, int i) {
  return Numbered("rollout_widgetmtl_%s%i", MaterialRolloutName(tmpl), 2 * i);
}

std::string MaterialValueName(const MaterialTemplate& tmpl, int i) {
  return Numbered("rolloutmtl_widget_%s%i", MaterialRolloutName(tmpl), 2 * i + 1);
}

bool BuildMaterialRollout(GuiManager& gui, const char* dialog, MaterialTemplate& tmpl) {
  if (dialog == nullptr || gui.FindWidget(dialog) == nullptr) return false;
  const std::string rollout = MaterialRolloutName(tmpl);
  // A rollout that already exists is reused unchanged, so each template is built once with the
  // parameter count it had then.
  if (gui.FindWidget(rollout.c_str()) != nullptr) return true;
  const int count = ParamCount(tmpl.numparams);
  // One row per parameter plus one, e.g. 3 parameters give a height of 24 * 4 = 96.
  if (gui.CreateRollout(dialog, rollout.c_str(), 0, 0, 240, kRowHeight * float(count + 1)) == nullptr) return false;
  gui.SetText(rollout.c_str(), "Material properties");
  for (int i = 0; i < count; ++i) {
    MaterialParam& param = tmpl.params[i];
    const std::string label = MaterialLabelName(tmpl, i), value = MaterialValueName(tmpl, i);
    const float y = kRowHeight * float(i);
    gui.CreateStatic(rollout.c_str(), label.c_str(), 5, y + 2, 95, 18);
    gui.SetText(label.c_str(), param.name);
    if (param.type == kMaterialParamColor) {
      gui.CreateStatic(rollout.c_str(), value.c_str(), 100, y, 95, 18);
      gui.SetImageMode(value.c_str(), true);
      gui.SetFramed(value.c_str(), true);
    } else {
      gui.CreateEditBox(rollout.c_str(), value.c_str(), 100, y, 95, 18);
      gui.SetText(value.c_str(), "0");
      gui.SetStyle(value.c_str(), param.type == kMaterialParamInt ? 5 : 2);
    }
    // The template records each row's value widget name.
    CopyText(param.widgetName, value.c_str());
  }
  return true;
}

void ShowMaterialRollout(GuiManager& gui, const char* dialog, Material* material) {
  Widget* parent = dialog != nullptr ? gui.FindWidget(dialog) : nullptr;
  if (parent == nullptr) return;
  std::string shown;
  // The template remembers which material it last showed.
  if (material != nullptr && material->tmpl != nullptr && BuildMaterialRollout(gui, dialog, *material->tmpl)) {
    shown = MaterialRolloutName(*material->tmpl);
    material->tmpl->shown = material;
  }
  // Every prefixed child of the dialog is hidden except the one just built or found; without a
  // material all of them are hidden.
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    Widget* child = parent->ChildAt(i);
    const char* name = child->GetName();
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) continue;
    if (shown == name)
      child->Show();
    else
      child->Hide();
  }
  // Values are written only when a rollout is shown, so material is not null here.
  if (!shown.empty()) ShowMaterialValues(gui, *material);
}

void ShowMaterialValues(GuiManager& gui, const Material& material) {
  if (material.tmpl == nullptr) return;
  // The row count follows the material's own numparams, while the widget names come from its
  // template.
  for (int i = 0; i < ParamCount(material.numparams); ++i) {
    const MaterialParam& param = material.params[i];
    const std::string value = MaterialValueName(*material.tmpl, i);
    char text[64];
    switch (param.type) {
      case kMaterialParamInt:
        std::snprintf(text, sizeof text, "%i", int(param.intValue));
        gui.SetText(value.c_str(), text);
        break;
      case kMaterialParamFloat:
        // Floats are shown with four decimals.
        std::snprintf(text, sizeof text, "%4.4f", double(param.floatValue));
        gui.SetText(value.c_str(), text);
        break;
      case kMaterialParamColor:
        gui.SetColor(value.c_str(), param.color[0], param.color[1], param.color[2], param.color[3]);
        break;
      default: break;
    }
  }
}

bool ReadMaterialValues(GuiManager& gui, Material& material) {
  if (material.tmpl == nullptr) return false;
  bool changed = false;
  for (int i = 0; i < ParamCount(material.numparams); ++i) {
    MaterialParam& param = material.params[i];
    const std::string value = MaterialValueName(*material.tmpl, i);
    if (param.type == kMaterialParamColor) {
      // The picker opens only on a double-click while no modal state is active; changed is
      // reported as soon as it opens.
      if (gui.IsEvent(value.c_str(), kEventDoubleClick) && gui.ModalState() == 0) {
        gui.OpenColorPicker(&param.color[0], &param.color[1], &param.color[2], &param.color[3]);
        changed = true;
      }
      // The swatch follows the colour, also while the picker changes it.
      gui.SetColor(value.c_str(), param.color[0], param.color[1], param.color[2], param.color[3]);
    } else if (gui.IsEvent(value.c_str(), kEventEnter)) {
      const char* text = gui.GetText(value.c_str());
      if (param.type == kMaterialParamInt) param.intValue = ParseIntText(text);
      if (param.type == kMaterialParamFloat) param.floatValue = ParseFloatText(text);
      changed = true;
      // Rewrites every row from the stored values, so an edited box shows what was parsed in its
      // own format, e.g. a float with four decimals.
      ShowMaterialValues(gui, material);
    }
  }
  // True when any row was entered or a picker was opened this frame.
  return changed;
}
