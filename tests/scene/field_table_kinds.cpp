// Compiled, not run, by the field_table_kinds tests: a table whose kinds
// match its members compiles; each macro adds one mistake that must stop the
// compilation with the message named in tests/scene/CMakeLists.txt.
#include "scene/field_table.h"

struct Kinds : SceneNode {
  const NodeTypeInfo& GetTypeInfo() const override { return *nodeType; }
  const NodeTypeInfo* nodeType = nullptr;
  bool flag = false;
  int count = 0;
  float power = 1;
  double unsupported = 0;
  char text[kPropertyTextSize] = {};
  char shortText[16] = {};
  char texts[2][kPropertyTextSize] = {};
  ColourValue colour;
  FileValue file;
};

constexpr FieldTable kKinds{
    Field{kPropertyFlag, "flag", "G", &Kinds::flag},
    Field{kPropertyInt, "count", "G", &Kinds::count},
    Field{kPropertyFloat, "power", "G", &Kinds::power},
    Field{kPropertyText, "text", "G", &Kinds::text},
    ElementField{kPropertyText, "second", "G", &Kinds::texts, 1},
    Field{kPropertyColour, "colour", "G", &Kinds::colour},
    Field{kPropertyFile, "file", "G", &Kinds::file},
#if defined(WRONG_KIND)
    Field{kPropertyInt, "power", "G", &Kinds::power},
#elif defined(WRONG_TEXT_KIND)
    Field{kPropertyFloat, "text", "G", &Kinds::text},
#elif defined(INDEX_PAST_THE_ARRAY)
    ElementField{kPropertyText, "third", "G", &Kinds::texts, 2},
#elif defined(NOT_A_VALUE)
    Field{kPropertyFloat, "unsupported", "G", &Kinds::unsupported},
#endif
};
FieldPropertySet<Kinds, kKinds> gKindsSet;

#if defined(SHORT_TEXT_IN_A_PROPERTY_SET)
constexpr FieldTable kShort{Field{kPropertyText, "shortText", "G", &Kinds::shortText}};
FieldPropertySet<Kinds, kShort> gShortSet;
#endif
