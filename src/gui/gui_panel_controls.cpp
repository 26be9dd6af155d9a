// The type panels' controls over the GuiManager's operations by name, and
// their dialogs over the platform's choosers and the toolkit's picker.
#include "gui/gui_panel_controls.h"

#include "gui/dialogs.h"
#include "gui/gui_manager.h"
#include "gui/material_rollout.h"
#include "platform/message_box.h"

namespace {
class PlatformDialogs final : public PanelDialogs {
 public:
  bool OpenFile(const FileRequest& request, std::string& name, std::string& folder) override {
    return ChooseFile(name, folder, request.startSubfolder, request.filter, request.title);
  }
  bool SaveFile(const FileRequest& request, std::string& name, std::string& folder) override {
    return ChooseFileToSave(name, folder, request.startSubfolder, request.filter, request.title,
                            request.defaultExtension);
  }
  void Message(const char* text, const char* caption) override {
    ShowMessageBox(text, caption, MessageBoxKind::kWarning);
  }
};
}  // namespace

// Function-local static, built on first call and shared by every GuiPanelControls made with the
// default argument; it lives until program exit, so the pointer held in dialogs_ stays valid for
// controls of any lifetime.
PanelDialogs& PlatformPanelDialogs() {
  static PlatformDialogs dialogs;
  return dialogs;
}

// These controls hand the control's name and value on to the GuiManager unchanged, adding no
// checks of their own.
void GuiPanelControls::Show(const char* name, bool show) { gui_.Show(name, show); }
void GuiPanelControls::SetText(const char* name, const char* text) { gui_.SetText(name, text); }
const char* GuiPanelControls::GetText(const char* name) { return gui_.GetText(name); }
void GuiPanelControls::SetState(const char* name, int state) { gui_.SetState(name, state); }
int GuiPanelControls::GetState(const char* name) { return gui_.GetState(name); }
void GuiPanelControls::SetStyle(const char* name, int style) { gui_.SetStyle(name, style); }
void GuiPanelControls::ClearItems(const char* name) { gui_.ClearItems(name); }
void GuiPanelControls::AddItem(const char* name, const char* text) { gui_.AddItem(name, text); }
int GuiPanelControls::GetSelected(const char* name) { return gui_.GetSelected(name); }
void GuiPanelControls::SetSelected(const char* name, int index) { gui_.SetSelected(name, index); }
void GuiPanelControls::SetRange(const char* name, int range) { gui_.SetRange(name, range); }
void GuiPanelControls::SetValue(const char* name, int value) { gui_.SetValue(name, value); }
int GuiPanelControls::GetValue(const char* name) { return gui_.GetValue(name); }
bool GuiPanelControls::IsEvent(const char* name, int code) { return gui_.IsEvent(name, code); }

void GuiPanelControls::SetImage(const char* name, const TextureRef& image) {
  // A picture control draws its image only in image mode.
  gui_.SetImageMode(name, true);
  gui_.SetImage(name, image);
}

void GuiPanelControls::SetColour(const char* name, float r, float g, float b, float a) {
  gui_.SetColor(name, r, g, b, a);
}

// The dialog writes into locals, and name and folder are assigned only on success, so a cancelled
// dialog or an empty chosen name leaves the caller's strings as they were and returns false.
bool GuiPanelControls::ChooseFile(const FileRequest& request, std::string& name, std::string& folder) {
  std::string chosenName, chosenFolder;
  if (!dialogs_->OpenFile(request, chosenName, chosenFolder) || chosenName.empty()) return false;
  name = chosenName, folder = chosenFolder;
  return true;
}

// Same pattern as ChooseFile over the save dialog: the caller's strings change only when a
// non-empty name comes back.
bool GuiPanelControls::ChooseSaveFile(const FileRequest& request, std::string& name, std::string& folder) {
  std::string chosenName, chosenFolder;
  if (!dialogs_->SaveFile(request, chosenName, chosenFolder) || chosenName.empty()) return false;
  name = chosenName, folder = chosenFolder;
  return true;
}

void GuiPanelControls::ShowMessage(const char* text, const char* caption) { dialogs_->Message(text, caption); }

// Refuses when r, g or b is null or when ModalState is already nonzero. A null alpha is pointed at
// spareAlpha_, reset to 1 each call, so the picker always has an alpha to write. Success means
// ModalState reads 1 after opening, the same test ColourPickerOpen makes.
bool GuiPanelControls::ChooseColour(float* r, float* g, float* b, float* a) {
  if (r == nullptr || g == nullptr || b == nullptr || gui_.ModalState() != 0) return false;
  if (a == nullptr) {
    spareAlpha_ = 1;
    a = &spareAlpha_;
  }
  gui_.OpenColorPicker(r, g, b, a);
  return gui_.ModalState() == 1;
}

bool GuiPanelControls::ColourPickerOpen() { return gui_.ModalState() == 1; }

// The material's values are put into the named dialog by the rollout code over the same
// GuiManager; ReadMaterial reads them back through it.
void GuiPanelControls::ShowMaterial(const char* dialog, Material* material) {
  ShowMaterialRollout(gui_, dialog, material);
}

bool GuiPanelControls::ReadMaterial(Material& material) { return ReadMaterialValues(gui_, material); }
