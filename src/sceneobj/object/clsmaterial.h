#pragma once
#include <array>
#include <cstdint>

#include <wx/string.h>

#include "param/clsattribute.h"
#include "sceneobj/object/clsmaterialoption.h"
#include "sceneobj/object/clsmaterialtexture.h"

class LineSource;
class SceneObj_cls;

// The surface material of solid objects: lighting colours, shininess and
// alpha as key-framed groups, the object program and its options, blending
// and culling options, a texture, and an optional link to the material of
// another object. Stored as a "ReadMaterial" block.
class Material_cls : public Attribute_cls {
public:
    Material_cls(const wxString& objectName, const wxString& ownerClassName);
    ~Material_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    MaterialKind GetMaterialKind() const override { return MaterialKind::Surface; }
    bool IsWrittenByObject() const override { return true; }
    void WriteInObjectBlock(wxString& out) override { WriteBlock(*this, out); }
    // Also the settings list on its own: an undo or redo of one setting
    // replays that list's block.
    bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        return ReadBlock(*this, lines, first, rest) || ReadBlockLine(lines, first, rest);
    }

    // The material to draw with: the one "Link=" leads to when its object's
    // class is in `acceptedClasses`, else this one (also for a missing object
    // and for cycles).
    Material_cls* GetLinkedMaterial(const wxString& acceptedClasses);
    float GetAlpha();
    float GetShininess();
    // "Diffuse", "Specular", any other name "Ambient"; 1 appended.
    std::array<float, 4> GetColour(const wxString& groupName);
    void GetColours(float ambient[3], float diffuse[3], float specular[3], float& shininess);
    // Front material and back-face culling.
    void ApplyGLMaterial();
    // The object program of "ShaderType=" with its uniforms; nothing is bound
    // for "Classic", "Custom" and "Cross Section", or when the program fails.
    void UseShader(int lightCount, int sampleIndex, bool textured);
    void UseLineShader(int sampleIndex);

    const wxString& GetOwnerClassName() const { return mOwnerClassName; }

    // The "ReadMaterial" block of any attribute with settings and groups.
    // `legacyListName` is a list name older files used for the same list.
    static void WriteBlock(Attribute_cls& attribute, wxString& out);
    static bool ReadBlock(Attribute_cls& attribute, LineSource& lines, const wxString& first,
                          const wxString& rest, const wxString& legacyListName = wxString());

    MaterialOption_cls mOption;
    MaterialTexture_cls mTexture;
    ConfItem mLink{ConfItemKind_Text};
    ConfItem mLinkedVolume{ConfItemKind_Text};
    ConfItem mShaderType{ConfItemKind_Choice};
    ConfItem mShaderDissolve{ConfItemKind_Choice};
    ConfItem mShaderFlat{ConfItemKind_Bool};
    ConfItem mVolumeTrim{ConfItemKind_Bool};
    ConfItem mToonThreshold{ConfItemKind_Real};
    ConfItem mToonBoldness{ConfItemKind_Real};

private:
    std::vector<double> GroupNow(const wxString& groupName);

    wxString mOwnerClassName;
    int32_t mLinkDepth = 0;
};

// The material that an object owns, when it is a surface material.
Material_cls* SurfaceMaterialOf(SceneObj_cls& object);
// Writes the blocks of the attributes the object writes itself.
void WriteObjectWrittenAttributes(SceneObj_cls& object, wxString& out);
