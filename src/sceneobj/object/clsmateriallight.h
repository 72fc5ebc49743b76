#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"
#include "sceneobj/object/clsmaterial.h"

// The colour set of a light source and its spot cone: "Ambient", "Diffuse",
// "Specular", "Strength" and "SpotParam" (angle, exponent).
class MaterialLight_cls : public Attribute_cls {
public:
    MaterialLight_cls(const wxString& objectName, const wxString& className);
    ~MaterialLight_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    bool IsWrittenByObject() const override { return true; }
    void WriteInObjectBlock(wxString& out) override { Material_cls::WriteBlock(*this, out); }
    bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        return Material_cls::ReadBlock(*this, lines, first, rest);
    }

    // The light's ambient, diffuse and specular terms, times "Strength";
    // ambient only while shadow volumes are drawn.
    void ApplyGLLight(unsigned int light);
};
