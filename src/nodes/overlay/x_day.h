// The "X Day" node type: a panel in the bottom-left corner counting the days
// left to a date (two digits, at most 99), and a picture of its own on the
// day and after it. A date that is no calendar date is reported once and
// leaves the node idle.
#pragma once

#include "nodes/overlay/overlay_quad.h"
#include "render/texture_cache.h"
#include "scene/property_set.h"
#include "scene/scene_node.h"
#include "scene/transform_gizmo.h"

class XDay : public SceneNode {
 public:
  // A screen layer has no place in the world: the gizmo is off while it is selected.
  void PlaceManipulator() override { SwitchGizmoOff(*this); }
  static const NodeTypeInfo& Type();
  const NodeTypeInfo& GetTypeInfo() const override { return Type(); }
  void Init() override;
  void LoadResources() override;
  int Render(int unused, int order) override;
  void Release() override;

  // Whole days from today to the target date (negative after it): exact
  // calendar days, so a month's length or a new year never miscounts.
  static int DaysBetween(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay);
  static bool IsCalendarDate(int year, int month, int day);
  // What the panel shows on a given day.
  struct Shown {
    bool xDay = false;      // the day itself or after it: XDayTexture alone
    int tens = 0, units = 0;  // otherwise the days left, capped at 99
  };
  Shown ShownOn(int year, int month, int day) const;

  FileValue BackTexture, DigitTexture, XDayTexture;
  float Width = 200, Height = 100;
  float DigitX = 10, DigitY = 10, DigitHeight = 50, DigitWidth = 50;
  int day = 1, month = 1, year = 2008;

  TextureRef back, digits, xDayPicture;
  bool idle = false;  // the date is malformed: nothing is shown

 private:
  OverlayQuad quad_;
};
