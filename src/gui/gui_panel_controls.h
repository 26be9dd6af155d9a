// The type panels' controls (scene/panel_controls.h) over a GuiManager: what
// the editor hands its scene so node and modifier types can fill and read
// their panels and open dialogs without knowing the widget toolkit.
#pragma once

#include "scene/panel_controls.h"

class GuiManager;

// The blocking dialogs behind the panels' file and message calls, apart from
// the controls so that tests put fakes in their place.
class PanelDialogs {
 public:
  virtual ~PanelDialogs() = default;
  // As PanelControls::ChooseFile and ChooseSaveFile.
  virtual bool OpenFile(const FileRequest& request, std::string& name, std::string& folder) = 0;
  virtual bool SaveFile(const FileRequest& request, std::string& name, std::string& folder) = 0;
  virtual void Message(const char* text, const char* caption) = 0;
};

// The platform's: the GTK file choosers of gui/dialogs.h (false without a
// display) and the message box of platform/message_box.h.
PanelDialogs& PlatformPanelDialogs();

class GuiPanelControls final : public PanelControls {
 public:
  explicit GuiPanelControls(GuiManager& gui, PanelDialogs& dialogs = PlatformPanelDialogs())
      : gui_(gui), dialogs_(&dialogs) {}

  void Show(const char* name, bool show) override;
  void SetText(const char* name, const char* text) override;
  const char* GetText(const char* name) override;
  void SetState(const char* name, int state) override;
  int GetState(const char* name) override;
  void SetStyle(const char* name, int style) override;
  void ClearItems(const char* name) override;
  void AddItem(const char* name, const char* text) override;
  int GetSelected(const char* name) override;
  void SetSelected(const char* name, int index) override;
  void SetRange(const char* name, int range) override;
  void SetValue(const char* name, int value) override;
  int GetValue(const char* name) override;
  bool IsEvent(const char* name, int code) override;

  void SetImage(const char* name, const TextureRef& image) override;
  void SetColour(const char* name, float r, float g, float b, float a) override;
  bool ChooseFile(const FileRequest& request, std::string& name, std::string& folder) override;
  bool ChooseSaveFile(const FileRequest& request, std::string& name, std::string& folder) override;
  void ShowMessage(const char* text, const char* caption) override;
  // Over the GuiManager's own picker window (gui/dialogs.h).
  bool ChooseColour(float* r, float* g, float* b, float* a) override;
  bool ColourPickerOpen() override;
  // Over gui/material_rollout.h.
  void ShowMaterial(const char* dialog, Material* material) override;
  bool ReadMaterial(Material& material) override;

  void SetDialogs(PanelDialogs& dialogs) { dialogs_ = &dialogs; }

 private:
  GuiManager& gui_;
  PanelDialogs* dialogs_;
  float spareAlpha_ = 1;  // the picker's alpha when the caller has none
};
