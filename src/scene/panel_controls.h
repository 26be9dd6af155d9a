// PanelControls: the controls of the editor's type panels as node and
// modifier types see them, addressed by control name, and the dialogs a
// panel opens (files, a message, the colour picker). The editor implements
// it over its widget toolkit (gui/gui_panel_controls.h) and hands it to the
// scene's services; nodes reach it in ShowPanel, ReadPanel and CommitPanel.
#pragma once

#include <string>

class Material;
struct TextureRef;

// What a panel asks of a file dialog.
struct FileRequest {
  const char* title = "Open File";
  // Where the dialog opens, under the working folder ("\\Data\\Textures\\").
  const char* startSubfolder = "";
  const char* filter = "";  // one name pattern ("*.emd"), "" for every file
  // Save dialogs: added to a name typed without an extension ("mtl").
  const char* defaultExtension = "";
};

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
  // 5 Enter, 8 a value change, 9 a selection change, 10 a drop-down choice,
  // 11 a double click).
  virtual bool IsEvent(const char* name, int code) = 0;
  // A button pressed this frame: a click or Enter.
  bool Pressed(const char* name) { return IsEvent(name, 2) || IsEvent(name, 5); }

  // Picture controls: the texture drawn scaled into the control ("none",
  // index -1, for no picture). A swatch's colour, channels 0 to 1.
  virtual void SetImage(const char*, const TextureRef&) {}
  virtual void SetColour(const char*, float, float, float, float) {}

  // An existing file chosen inside the working folder: its name and its
  // folder relative to the working folder (with the closing separator).
  // False, and name and folder untouched, when cancelled or when there is
  // no dialog to show.
  virtual bool ChooseFile(const FileRequest&, std::string&, std::string&) { return false; }
  // The same for a file to write: it need not exist.
  virtual bool ChooseSaveFile(const FileRequest&, std::string&, std::string&) { return false; }
  // A warning box with the text under the caption; returns when closed.
  virtual void ShowMessage(const char*, const char*) {}
  // Opens the editor's colour picker on the channels (a may be null: no
  // alpha to edit). The picker is a window of the panels: it writes the
  // channels every frame while open, keeps them on Ok and puts the values
  // it found back on Cancel. False when there is no picker.
  virtual bool ChooseColour(float*, float*, float*, float*) { return false; }
  // True while the colour picker is open.
  virtual bool ColourPickerOpen() { return false; }

  // A material's parameters in a rollout of the dialog (under the panel):
  // the rollout of the material's template shows its values and the
  // dialog's other material rollouts hide; null hides them all.
  virtual void ShowMaterial(const char*, Material*) {}
  // Once per frame while shown: the frame's edit of the material's values
  // (Enter in a box, the colour picker opened on a colour, which then
  // changes it live). True when a value was written or the picker opened.
  virtual bool ReadMaterial(Material&) { return false; }
};
