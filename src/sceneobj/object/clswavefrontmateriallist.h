#pragma once
#include <vector>

#include <wx/string.h>

#include "sceneobj/object/clswavefrontmaterial.h"

// The materials of a Wavefront mesh: every section of every library its OBJ
// file names, in file order.
class WavefrontMaterialList {
public:
    // Appends the materials of the library `fileName` (as written on the
    // OBJ's "mtllib" line) found relative to `objFolder` (no trailing
    // separator; an absolute name stands alone). A missing library adds
    // nothing and is logged. No GL.
    void LoadMtl(const wxString& objFolder, const wxString& fileName);
    // The default material, when the list is empty.
    void AddDefault();
    void Clear();

    // Position of the first material with exactly this name, -1 for none.
    int IndexOf(const wxString& name) const;

    std::vector<WavefrontMaterial> items;
    // Use "Ke" instead of "Ka" as the ambient colour; set before reading.
    bool useEmission = false;
    // Folder of the last library read, with a trailing separator.
    wxString folder;
};
