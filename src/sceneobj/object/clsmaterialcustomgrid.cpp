/*
 * Sets up a material from blending options, an emission colour and an alpha factor.
 */
#include "sceneobj/object/clsmaterialcustomgrid.h"

MaterialCustomGrid_cls::MaterialCustomGrid_cls(const wxString& attributeName, const wxString& objectName)
    : Attribute_cls("MaterialCustomGrid_cls", attributeName) {
    mOption.AddKeys(*this, "VIEW3D");
    mAlphaFactor.SetKeyAndValue("AlphaFactor=", "1");
    AddParamGroup(CreateParamGroup("Emission", "R", "G", "B"), 1, 1, 1);
    AddScalarParamGroup("AlphaFactor", "A", 1);
    SetPropPath(attributeName, objectName);
}

MaterialCustomGrid_cls::~MaterialCustomGrid_cls() {
    // The option items are members, so the list drops its pointers before they are destroyed.
    ClearItems();
}
