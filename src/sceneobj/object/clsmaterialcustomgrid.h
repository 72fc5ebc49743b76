#pragma once
#include <cstdint>

#include <wx/string.h>

#include "param/clsattribute.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialoption.h"

// The material of a custom grid: blending options, an emission colour and an
// alpha factor.
class MaterialCustomGrid_cls : public Attribute_cls {
public:
    MaterialCustomGrid_cls(const wxString& attributeName, const wxString& objectName);
    ~MaterialCustomGrid_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    bool IsWrittenByObject() const override { return true; }
    void WriteInObjectBlock(wxString& out) override { Material_cls::WriteBlock(*this, out); }
    // Files of older versions named the list of every grid after "NONE".
    bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        return Material_cls::ReadBlock(*this, lines, first, rest, "SceneObj::NONE::" + GetName());
    }

    MaterialOption_cls mOption;
    // Panel mirrors of the groups, never written as settings.
    ConfItem mEmit{wxString("Emit="), wxString("1 1 1")};
    ConfItem mAlphaFactor{ConfItemKind_Real};
    wxString mPanelName;
    int32_t mEmitLine = -1;
    int32_t mEmitButtonRow = -1;
};
