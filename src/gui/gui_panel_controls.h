// The type panels' controls (scene/panel_controls.h) over a GuiManager: what
// the editor hands its scene so node and modifier types can fill and read
// their panels without knowing the widget toolkit.
#pragma once

#include "scene/panel_controls.h"

class GuiManager;

class GuiPanelControls final : public PanelControls {
 public:
  explicit GuiPanelControls(GuiManager& gui) : gui_(gui) {}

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

 private:
  GuiManager& gui_;
};
