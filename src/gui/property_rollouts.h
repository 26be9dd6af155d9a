// Property rollouts: the rows a node type's PropertySet gets in its dialog
// (one rollout per run of entries under one group, a label and a value
// widget per entry), and keeping those widgets and the bound node in step
// both ways. Also the type panels: every type's GUI file loaded under the
// node editor, with the rollouts of the types that declare properties.
//
// [SECTION] Rollouts   [SECTION] Values   [SECTION] Type panels
#pragma once

#include <string>
#include <vector>

#include "scene/property_set.h"

class GuiManager;
class TypeRegistry;

// [SECTION] Rollouts

// Builds the rollouts of a declared set in the dialog dialogName: a rollout
// "rollout_<dialog><i>" per run of consecutive entries under one group (i the
// first entry's index), captioned with the group, holding per entry a label
// and a value widget named "rollout_widget_<dialog><k>" (even k labels, odd
// k values); each entry's widgetName becomes its value widget's name.
// Nothing when dialogName is empty. Returns the number of rollouts built.
int BuildRollouts(GuiManager& gui, PropertySet& set, const char* dialogName);

// [SECTION] Values

// Shows every bound value in its widget: flags as the check state, ints
// "%i", floats "%4.4f", texts as they are, colours as the swatch's colour,
// files as the button caption (the file name).
void ShowValues(GuiManager& gui, const PropertySet& set);

// Like ShowValues, but only where the widget shows something other than the
// value and is not being edited (a focused edit box keeps what is typed):
// call it every frame so changes made elsewhere (the gizmo, undo, commands)
// reach the rollouts.
void SyncValues(GuiManager& gui, const PropertySet& set);

// What the editor may need around a change made through the rollouts.
class RolloutHooks {
 public:
  virtual ~RolloutHooks() = default;
  // Before a value of the bound node is written (an undo step's snapshot).
  // Opening the colour picker counts: the picker writes the colour live.
  virtual void BeforeChange(PropertySet& set, int entry) {
    (void)set;
    (void)entry;
  }
  // Chooses a file for a file entry, starting from its value; false when
  // cancelled. The default opens the platform's file chooser in "Data/".
  virtual bool ChooseFile(const FileValue& current, std::string& name, std::string& folder);
};

// What one ReadWidgets call did.
struct RolloutEdit {
  int entry = -1;            // the entry whose widget reported this frame, -1 none
  bool changed = false;      // its value was written and the owner's resources reloaded
  bool pickerOpened = false; // the colour picker was opened on it
};

// Once per frame while editing: applies the frame's event on a value widget
// to the bound node (Enter in an edit box, a click on a check box or file
// button, a double click on a colour swatch) and keeps colour swatches
// following their values. hooks may be null (the default hooks).
RolloutEdit ReadWidgets(GuiManager& gui, PropertySet& set, RolloutHooks* hooks = nullptr);

// [SECTION] Type panels

struct TypePanelsResult {
  int filesLoaded = 0;
  int rolloutsBuilt = 0;
  // One line per GUI file that could not be read or was refused, and per
  // warning of the files that were read.
  std::vector<std::string> problems;
};

// At the editor's start: for each node type in registry order, its GUI file
// (read from dataRoot, see GuiDataPath) loaded under parentName and, when it
// has a PropertySet, the set declared and its rollouts built in the type's
// dialog; then each modifier type's GUI file. The type dialogs start hidden.
TypePanelsResult LoadTypePanels(GuiManager& gui, const TypeRegistry& types, const std::string& dataRoot,
                                const char* parentName = "IDNE_NodeED");
