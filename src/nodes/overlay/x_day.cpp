// The "X Day" node type: descriptor, fields, the date check and countdown,
// and drawing.
#include "nodes/overlay/x_day.h"

#include <ctime>

#include "log/log.h"
#include "scene/field_table.h"
#include "scene/scene_services.h"
#include "scene/type_registry.h"

namespace {

// Each entry binds a saved name to a member, all under the "Properties" group. The day, month and
// year values pass here unchecked; LoadResources decides whether they form a date.
constexpr FieldTable kXDayFields{
    Field{kPropertyFile, "BackTexture", "Properties", &XDay::BackTexture},
    Field{kPropertyFile, "DigitTexture", "Properties", &XDay::DigitTexture},
    Field{kPropertyFile, "XDayTexture", "Properties", &XDay::XDayTexture},
    Field{kPropertyFloat, "Width", "Properties", &XDay::Width},
    Field{kPropertyFloat, "Height", "Properties", &XDay::Height},
    Field{kPropertyFloat, "DigitX", "Properties", &XDay::DigitX},
    Field{kPropertyFloat, "DigitY", "Properties", &XDay::DigitY},
    Field{kPropertyFloat, "DigitHeight", "Properties", &XDay::DigitHeight},
    Field{kPropertyFloat, "DigitWidth", "Properties", &XDay::DigitWidth},
    Field{kPropertyInt, "day", "Properties", &XDay::day},
    Field{kPropertyInt, "month", "Properties", &XDay::month},
    Field{kPropertyInt, "year", "Properties", &XDay::year},
};

// Built on the first call and shared by every X Day node afterwards; Type hands its address to the
// descriptor.
PropertySet& Properties() {
  static FieldPropertySet<XDay, kXDayFields> properties;
  return properties;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long y, long m, long d) {
  // Counts the year from March, so January and February belong to the year before and a leap day
  // is the year's last day. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy (153*10+2)/5
  // = 306, doe 134685+92-3+306 = 135080, and 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Integer division truncates toward zero, so subtracting 399 first gives floor division for
  // negative years. For example, -1 gives era -1 rather than 0.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Day of the year counted from March 1. March gives month index 0 and 1 March gives doy 0;
  // January gives index 10.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // Adds a day every fourth year of the 400-year era, except every hundredth year.
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

TextureRef LoadPicture(SceneServices& services, const FileValue& file) {
  // A file value with an empty name gives an empty reference and asks the cache for nothing.
  if (file.file[0] == '\0') return {};
  return services.textures.Load(file.file, file.folder, true);
}

}  // namespace

// Built once on the first call. The node cannot be copied and has no position, scale or rotation;
// it is placed on the screen by Width, Height and the digit fields.
const NodeTypeInfo& XDay::Type() {
  static const NodeType<XDay> type({.typeName = "X Day",
                                     .className = "GeomObj",
                                     .panelGroup = "Screen Saver",
                                     .buttonCaption = "X Day",
                                     .guiFile = KETRA_NODE_GUI_FOLDER "XDay_GUI.txt",
                                     .dialogName = "IDD_XDay",
                                     .canCopy = false,
                                     .rendersWhenPlaying = true,
                                     .hasPosition = false,
                                     .hasScale = false,
                                     .hasRotation = false},
                                    &Properties());
  return type;
}

void XDay::Init() {
  // Release undoes this registration, so the two calls must stay paired.
  RegisterRender(25);
}

void XDay::Release() {
  UnregisterRender();
}

bool XDay::IsCalendarDate(int y, int m, int d) {
  // Years run from 1 to 9999; a zero or negative day, or a month outside 1..12, fails before the
  // table is read.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule. 2100 is not a leap year, so 2100-02-29 fails with 29 > 28; 2000 is a leap
  // year, so 2000-02-29 passes.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kLength[m - 1] + (m == 2 && leap ? 1 : 0);
}

int XDay::DaysBetween(int fromYear, int fromMonth, int fromDay, int toYear, int toMonth, int toDay) {
  // Subtracts the two day numbers, so month lengths and leap days fall out of DaysFromCivil. For
  // example, 2008-12-31 to 2009-01-01 gives 1.
  return int(DaysFromCivil(toYear, toMonth, toDay) - DaysFromCivil(fromYear, fromMonth, fromDay));
}

XDay::Shown XDay::ShownOn(int y, int m, int d) const {
  Shown shown;
  // Counts from the given day to the target day, so a target still ahead gives a positive count.
  int days = DaysBetween(y, m, d, year, month, day);
  // Zero means the day itself and a negative count means after it; both show the X Day picture.
  if (days < 1) {
    shown.xDay = true;
    return shown;
  }
  // For example, 137 days left shows as 9 and 9, and 42 days shows tens 4 and units 2.
  if (days > 99) days = 99;
  shown.tens = days / 10;
  shown.units = days - 10 * shown.tens;
  return shown;
}

void XDay::LoadResources() {
  // Rechecked on every resource load, so a corrected date takes effect on the next load and a bad
  // one is logged once per load.
  idle = !IsCalendarDate(year, month, day);
  if (idle)
    TheLog().Write("X Day \"%s\": %d-%d-%d (year-month-day) is not a date; the node stays idle.", GetName(), year,
                   month, day);
  SceneServices& services = Services();
  // The pictures load even for an idle node, which then draws nothing.
  back = LoadPicture(services, BackTexture);
  digits = LoadPicture(services, DigitTexture);
  xDayPicture = LoadPicture(services, XDayTexture);
}

int XDay::Render(int, int) {
  // Draws nothing in the editor unless the node is selected; it always draws while playing, unless
  // idle.
  if (idle || !(selected || ScenePlaying())) return 0;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, which explains the offsets in the next line.
  localtime_r(&now, &local);
  Shown shown = ShownOn(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  SceneServices& services = Services();
  OverlayQuad::Begin(services);
  // Sizes are in a 1024 by 768 layout scaled to 0..1. With Height 100, top is about 0.870 and the
  // panel's lower edge lands at 1.
  const float top = 1 - Height / 768;
  if (shown.xDay) {
    quad_.Draw(services, xDayPicture.index, 0, top, Width / 1024, Height / 768, 1);
  } else {
    quad_.Draw(services, back.index, 0, top, Width / 1024, Height / 768, 1);
    // The digit texture is read as ten equal columns. The last two arguments select digit/10 to
    // (digit+1)/10, so 4 takes 0.4 to 0.5.
    const int digit[2] = {shown.tens, shown.units};
    for (int i = 0; i < 2; ++i)
      quad_.Draw(services, digits.index, (DigitX + float(i) * DigitWidth) / 1024, top + DigitY / 768,
                 DigitWidth / 1024, DigitHeight / 768, 1, float(digit[i]) / 10, float(digit[i] + 1) / 10);
  }
  // Closes the Begin above, on both branches.
  OverlayQuad::End(services);
  return 0;
}
