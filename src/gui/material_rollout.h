// Material rollouts: a material template's parameters as rows of a rollout
// inside a type's dialog (a label and an edit box or colour swatch each),
// showing the values of one material at a time and writing what is edited
// back into it. The model panel shows its current sub-material this way.
#pragma once

#include <string>

class GuiManager;
class Material;
struct MaterialTemplate;

// "rolloutmtl_" + the template's name.
std::string MaterialRolloutName(const MaterialTemplate& tmpl);
// The label and the value widget of parameter i: "rollout_widgetmtl_%s%i"
// and "rolloutmtl_widget_%s%i" with the rollout name and 2i or 2i + 1.
std::string MaterialLabelName(const MaterialTemplate& tmpl, int i);
std::string MaterialValueName(const MaterialTemplate& tmpl, int i);

// Builds the template's rollout in the dialog (a rollout collector) when it
// has none yet: captioned "Material properties", a row of 24 units per
// parameter, an edit box for ints (input style 5) and floats (style 2) and a
// framed swatch for colours. Each template parameter's widgetName becomes
// its value widget's name. False when the dialog does not exist.
bool BuildMaterialRollout(GuiManager& gui, const char* dialog, MaterialTemplate& tmpl);

// Shows the rollout of the material's template (built on first use) with the
// material's values and hides the dialog's other material rollouts; a null
// material hides them all.
void ShowMaterialRollout(GuiManager& gui, const char* dialog, Material* material);

// Writes the material's values into its rollout: ints "%i", floats "%4.4f",
// colours as the swatch colour.
void ShowMaterialValues(GuiManager& gui, const Material& material);

// Once per frame while the rollout is shown: Enter in an edit box parses it
// into its parameter ("%i" or "%f", text that is no number gives 0) and a
// double click on a swatch opens the colour picker on the parameter's
// colour, which it then changes live; swatches follow their colours. True
// when a value was written or the picker opened this frame.
bool ReadMaterialValues(GuiManager& gui, Material& material);
