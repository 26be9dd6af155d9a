// The type panels' controls over the GuiManager's operations by name.
#include "gui/gui_panel_controls.h"

#include "gui/gui_manager.h"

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
