#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
    // nothing and is logged. A library already read (or already found
    // missing) since the last Clear adds nothing again: its materials are in
    // the list once, however often the OBJ names it. No GL.
    void LoadMtl(const wxString& objFolder, const wxString& fileName);
    // The default material, when the list is empty.
    void AddDefault();
    void Clear();

    // Position of the first material with exactly this name, -1 for none.
    // Looked up by hash: materials appended to `items` since the last call
    // join the index first.
    int IndexOf(const wxString& name) const;

    std::vector<WavefrontMaterial> items;
    // Use "Ke" instead of "Ka" as the ambient colour; set before reading.
    bool useEmission = false;
    // Folder of the last library read, with a trailing separator.
    wxString folder;

private:
    // Libraries asked for since the last Clear, by their full path.
    std::unordered_set<std::wstring> mLibraries;
    // Name -> first position in `items`, for the first `mIndexed` items.
    mutable std::unordered_map<std::wstring, int> mIndex;
    mutable size_t mIndexed = 0;
};
