/*
 * Parses one material section of an MTL library and later applies it as OpenGL state. The
 * constructor works on a cursor shared with the caller and stops in front of the next section, so
 * a caller can read section after section from one buffer. Texture names become paths during
 * parsing, while binding waits until Apply.
 */
#include "sceneobj/object/clswavefrontmaterial.h"

#include "core/clsrequire.h"
#include <string_view>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "mygl/clsglextention.h"
#include "mygl/clstexturecache.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clsmaterialtexture.h"
#include "sceneobj/object/clswavefronttext.h"

namespace {

// Up to three numbers into the first components of `colour`; false when
// fewer than three could be read.
bool ReadColour(std::string_view rest, float* colour) {
    // The three components are overwritten even when false is returned, so a short line such as
    // "Kd 0.8" does not keep the old green and blue.
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        float v = 0;
        if (!wavefront::ParseFloat(wavefront::NextField(rest), v)) ok = false;
        colour[i] = v;
    }
    return ok;
}

} // namespace

WavefrontMaterial::WavefrontMaterial(const wxString& materialName, const wxString& folder,
                                     const char*& cursor, const char* end, bool useEmission, int* badLines)
    : name(materialName) {
    // The default material returns before the alpha assignment at the end and so keeps its alphas
    // of 0.5.
    if (name.empty()) return;
    float alpha = 1.0f;
    int bad = 0;
    std::string_view line;
    const char* lineStart = cursor;
    while (wavefront::NextLine(cursor, end, line)) {
        std::string_view rest;
        const std::string_view key = wavefront::SplitKeyword(line, rest);
        if (key == "newmtl") {
            // NextLine has already moved past this line; going back to its start lets the caller's
            // loop find the "newmtl" line and its name.
            cursor = lineStart; // the next section begins here
            break;
        }
        lineStart = cursor;
        if (key == "Kd") {
            bad += !ReadColour(rest, diffuse.data());
        } else if (key == "Ks") {
            bad += !ReadColour(rest, specular.data());
        } else if ((key == "Ka" && !useEmission) || (key == "Ke" && useEmission)) {
            bad += !ReadColour(rest, ambient.data());
        } else if (key == "d" || key == "Tr") {
            // "Tr" is taken like "d", as the files we meet write it.
            float v = 0;
            if (wavefront::ParseFloat(wavefront::NextField(rest), v))
                alpha = v;
            else
                ++bad;
        } else if (key == "map_Kd" || key == "map_Ka") {
            if (rest.empty()) {
                ++bad;
                continue;
            }
            texturePath = ResolveTexturePath(folder, wavefront::ToWide(rest));
        }
    }
    // One alpha serves the three colours. A named section without a readable "d" or "Tr" gets 1,
    // not the 0.5 of the member defaults.
    diffuse[3] = ambient[3] = specular[3] = alpha;
    if (badLines) *badLines += bad;
}

wxString WavefrontMaterial::ResolveTexturePath(const wxString& folder, const wxString& fileName) {
    if (wxFileName(fileName).IsAbsolute()) return fileName;
    const wxString inTextures = Platform::JoinPath(Platform::JoinPath(folder, "textures"), fileName);
    if (wxFileExists(inTextures)) return inTextures;
    return Platform::JoinPath(folder, fileName);
}

void WavefrontMaterial::Apply(bool applyColours) const {
    // Without a path or a texture cache the white texture is bound, so that the texture of an
    // earlier material does not stay in use.
    if (!texturePath.empty() && gTextureCache) {
        REQUIRE_GLOBAL(gTextureCache).Bind(texturePath);
    } else {
        BindWhiteTexture();
    }
    if (!applyColours) return;
    // The mesh-wide opacity multiplies the material's alpha: opacity 0.5 with alpha 0.8 gives 0.4.
    const GLfloat a[4] = {ambient[0], ambient[1], ambient[2], opacity * ambient[3]};
    const GLfloat d[4] = {diffuse[0], diffuse[1], diffuse[2], opacity * diffuse[3]};
    const GLfloat s[4] = {specular[0], specular[1], specular[2], opacity * specular[3]};
    ::glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
    ::glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    ::glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
    ::glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}
