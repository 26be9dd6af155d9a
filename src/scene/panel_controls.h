// PanelControls: the controls of the editor's type panels as node and
// modifier types see them, addressed by control name. The editor implements
// it over its widget toolkit (gui/gui_panel_controls.h) and hands it to the
// scene's services; nodes reach it in ShowPanel, ReadPanel and CommitPanel.
#pragma once

class PanelControls {
 public:
  virtual ~PanelControls() = default;

  virtual void Show(const char* name, bool show) = 0;
  virtual void SetText(const char* name, const char* text) = 0;
  virtual const char* GetText(const char* name) = 0;  // "" when there is no such control
  virtual void SetState(const char* name, int state) = 0;
  virtual int GetState(const char* name) = 0;
  virtual void SetStyle(const char* name, int style) = 0;
  // List kinds (ListBox, ComboBox).
  virtual void ClearItems(const char* name) = 0;
  virtual void AddItem(const char* name, const char* text) = 0;
  virtual int GetSelected(const char* name) = 0;  // -1 when none
  virtual void SetSelected(const char* name, int index) = 0;
  // Slider and ScrollBar values.
  virtual void SetRange(const char* name, int range) = 0;
  virtual void SetValue(const char* name, int value) = 0;
  virtual int GetValue(const char* name) = 0;
  // The frame's event on a control (the toolkit's event codes: 2 a click,
  // 5 Enter, 8 a value change, 9 a selection change, 10 a drop-down choice).
  virtual bool IsEvent(const char* name, int code) = 0;
  // A button pressed this frame: a click or Enter.
  bool Pressed(const char* name) { return IsEvent(name, 2) || IsEvent(name, 5); }
};
