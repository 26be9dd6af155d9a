// The meeting point of a dialog's logic and the toolkit that draws it: a
// dialog template (controls by id, kind and grid cell), the controls
// interface the logic reads and sets them through, and the handler the
// toolkit calls on user actions. The logic never sees a widget, so it runs
// against a fake in tests; platform/gtk_dialogs.h draws the same templates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ControlKind {
  kGroupBox,  // a heading over a group of controls
  kLabel,
  kCheckBox,
  kButton,
  kDropDown,  // a list of texts with one selected entry and an item value each
  kSlider,    // a horizontal trackbar
  kSpin,      // a number field with up and down arrows
  kPicture,   // a frame the dialog paints a picture into, stretched to fit
  kLogo,      // a picture in its own size
};

struct ControlDesc {
  int id;
  ControlKind kind;
  int column, row;
  int columnSpan = 1, rowSpan = 1;
};

struct DialogTemplate {
  std::vector<ControlDesc> controls;
  int defaultButton = 0;  // pressed by Enter
  int cancelButton = 0;   // pressed by Escape and by closing the window

  const ControlDesc* Find(int id) const {
    for (const ControlDesc& c : controls)
      if (c.id == id) return &c;
    return nullptr;
  }
};

// What moved a slider or spin field. The values are the classic trackbar
// notification codes, which the dialog logic's rules are written in.
enum ScrollCode : int {
  kScrollLineUp = 0,         // arrow key (or wheel) towards the minimum
  kScrollLineDown = 1,
  kScrollPageUp = 2,         // Page Up or a click beside the thumb
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,  // thumb released after a drag
  kScrollThumbTrack = 5,     // thumb dragged
  kScrollTop = 6,            // Home
  kScrollBottom = 7,         // End
  kScrollEndTrack = 8,       // the key or button that moved it was released
};

class DialogHandler;

// Calls on a control the template lacks do nothing; reads give 0, false or -1.
class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual bool Has(int id) const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  virtual void SetCheck(int id, bool checked) = 0;
  virtual bool GetCheck(int id) const = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void SetRange(int id, int minimum, int maximum, int pageSize) = 0;
  virtual void SetPos(int id, int position) = 0;
  virtual int GetPos(int id) const = 0;
  virtual void ListClear(int id) = 0;
  virtual void ListAdd(int id, const std::string& text, intptr_t value) = 0;
  virtual void ListSelect(int id, int index) = 0;  // -1: nothing selected
  virtual int ListSelection(int id) const = 0;     // -1: nothing selected
  virtual intptr_t ListValue(int id, int index) const = 0;
  // 0xAARRGGBB pixels, top row first; the control keeps its own copy.
  virtual void SetPicture(int id, const uint32_t* argb, int width, int height) = 0;
  // Ends this dialog's modal run with the given result.
  virtual void EndDialog(int result) = 0;
  // Runs another dialog, owned by this one, until it ends; its result.
  virtual int RunChild(const DialogTemplate& dialog, DialogHandler& handler) = 0;
};

// The toolkit calls these on the dialog's logic.
class DialogHandler {
 public:
  virtual ~DialogHandler() = default;
  virtual void OnInit(DialogControls& controls) = 0;
  virtual void OnCommand(DialogControls& controls, int id) = 0;        // buttons and check boxes
  virtual void OnScroll(DialogControls& controls, int id, int code) = 0;
  virtual void OnSelEndOk(DialogControls& controls, int id) = 0;       // a list entry was chosen
};
