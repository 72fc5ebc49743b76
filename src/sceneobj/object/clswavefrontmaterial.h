#pragma once
#include <array>

#include <wx/string.h>

// One "newmtl" section of an MTL library: colours, alpha and a texture file.
// The texture is bound by path through the texture cache when the material
// is applied, so the material holds no GL object itself.
class WavefrontMaterial {
public:
    // Reads the section whose name line ended just before `cursor`; the
    // cursor moves to the next "newmtl" line or to `end`. An empty name
    // makes the default material (0.5 everywhere, alphas included) and reads
    // nothing. `folder` is the library's own folder (no trailing separator),
    // against which relative texture names are resolved. Lines whose numbers
    // cannot be read are counted in `badLines`.
    WavefrontMaterial(const wxString& name, const wxString& folder, const char*& cursor, const char* end,
                      bool useEmission, int* badLines = nullptr);

    // Binds the texture (or the white texture on unit 0) and, with
    // applyColours, makes the colours the GL material of both faces, their
    // alphas scaled by `opacity`. Main thread, GL context current.
    void Apply(bool applyColours) const;

    // The path for a texture name as written in a library in `folder`: an
    // absolute name as it is; else the file in "textures" below the folder,
    // else in the folder, when one exists; else the name in the folder.
    static wxString ResolveTexturePath(const wxString& folder, const wxString& fileName);

    wxString name;
    std::array<float, 4> diffuse{0.5f, 0.5f, 0.5f, 0.5f};
    std::array<float, 4> ambient{0.5f, 0.5f, 0.5f, 0.5f};
    std::array<float, 4> specular{0.5f, 0.5f, 0.5f, 0.5f};
    float opacity = 1.0f;    // set by the mesh draw before each use
    float shininess = 20.0f; // set by the mesh draw before each use
    wxString texturePath;
};
