/*
 * Supplies the colours, options and shader program a solid object is drawn with, and reads and
 * writes them as a text block. Colours, shininess and alpha come from animated groups, evaluated
 * at the scene's current time by GroupNow; the other choices are plain items. A caller can resolve
 * the link with GetLinkedMaterial and then let the resulting material set the GL state and bind a
 * program. The block reader and writer are static and take any attribute, so other kinds of
 * attribute can share the format.
 */
#include "sceneobj/object/clsmaterial.h"

#include "core/clschoicevalues.h"
#include "core/clslinesource.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_MATERIAL";

// The program of a shader type, or null for the types drawn without one.
const char* ProgramOf(long long shaderType) {
    switch (shaderType) {
    case ObjectShader_Gouraud:
        return "ObjectGouraud";
    case ObjectShader_Phong:
        return "ObjectPhong";
    case ObjectShader_Toon:
        return "ObjectToon";
    case ObjectShader_NormalMap:
        return "ObjectProjectNormal";
    default:
        return nullptr;
    }
}

// A program may not have the uniform, in which case the location is negative and nothing is set.
// glUniform writes to the program in use, so the program must be bound before this is called.
void SetInt(const ShaderItem_cls& program, const char* name, int value) {
    const GLint location = program.Location(name);
    if (location >= 0) glUniform1i(location, value);
}

void SetFloat(const ShaderItem_cls& program, const char* name, float value) {
    const GLint location = program.Location(name);
    if (location >= 0) glUniform1f(location, value);
}
} // namespace

Material_cls::Material_cls(const wxString& objectName, const wxString& ownerClassName)
    : Attribute_cls("Material_cls", "Material"), mOwnerClassName(ownerClassName) {
    mOption.AddKeys(*this, kRefresh);
    mTexture.AddKeys(*this, kRefresh);
    AddItem(&mLink, "Link=", "None", kRefresh);
    AddItem(&mLinkedVolume, "LinkedVolume=", "VolumeBox", kRefresh);
    AddItem(&mShaderType, "ShaderType=", "2", kRefresh);
    AddItem(&mShaderDissolve, "ShaderDissolve=", "0", kRefresh);
    AddItem(&mShaderFlat, "ShaderFlat=", "0", kRefresh);
    AddItem(&mVolumeTrim, "VolumeTrim=", "1", kRefresh);
    AddItem(&mToonThreshold, "ToonThreshold=", "0.1", kRefresh);
    AddItem(&mToonBoldness, "ToonBoldness=", "0", kRefresh);
    AddItem(&mOption.mIgnoreAlphaForCR, "IgnoreAlphaForCR=", "0", kRefresh);
    AddParamGroup(CreateParamGroup("Ambient", "R", "G", "B"), 0.2, 0.2, 0.2);
    AddParamGroup(CreateParamGroup("Diffuse", "R", "G", "B"), 0.8, 0.8, 0.8);
    AddParamGroup(CreateParamGroup("Specular", "R", "G", "B"), 0.2, 0.2, 0.2);
    AddScalarParamGroup("Shininess", "S", 32);
    AddScalarParamGroup("Alpha", "A", 1);
    SetPropPath("Material", objectName);
}

Material_cls::~Material_cls() {
    ClearItems();
}

std::vector<double> Material_cls::GroupNow(const wxString& groupName) {
    ParamGroup* group = FindParamGroup(groupName);
    std::vector<double> v = group ? group->Evaluate(SceneTimeNow(), true) : std::vector<double>();
    // Padding to three values lets callers read v[0] to v[2] for a scalar group as well. A missing
    // group therefore reads as zeros: black, or an alpha of 0.
    v.resize(3, 0.0);
    return v;
}

Material_cls* Material_cls::GetLinkedMaterial(const wxString& acceptedClasses) {
    SceneObj_cls* target = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(mLink.mValue);
    // A link to an object that is gone (deleted or renamed) falls back to
    // this material's own settings.
    if (!target || !acceptedClasses.Contains(target->GetClassName())) return this;
    // The depth counter stops cycles. If A links to B and B back to A, the call enters A, then B,
    // then A again, where the depth reaches 2 and A is returned through both levels. Each exit
    // after the increment must lower the counter again, or later lookups would take this material
    // for part of a cycle.
    if (++mLinkDepth > 1) {
        --mLinkDepth;
        return this;
    }
    Material_cls* result = this;
    // The linked material resolves its own link in turn, so a chain is followed to its end with
    // the same class filter at each step.
    if (Material_cls* linked = SurfaceMaterialOf(*target))
        result = linked->GetLinkedMaterial(acceptedClasses);
    --mLinkDepth;
    return result;
}

float Material_cls::GetAlpha() {
    return static_cast<float>(GroupNow("Alpha")[0]);
}

float Material_cls::GetShininess() {
    return static_cast<float>(GroupNow("Shininess")[0]);
}

std::array<float, 4> Material_cls::GetColour(const wxString& groupName) {
    const wxString name = groupName == "Diffuse" || groupName == "Specular" ? groupName : wxString("Ambient");
    const std::vector<double> v = GroupNow(name);
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f};
}

void Material_cls::GetColours(float ambient[3], float diffuse[3], float specular[3], float& shininess) {
    const std::array<float, 4> a = GetColour("Ambient"), d = GetColour("Diffuse"), s = GetColour("Specular");
    for (int i = 0; i < 3; ++i) {
        ambient[i] = a[static_cast<size_t>(i)];
        diffuse[i] = d[static_cast<size_t>(i)];
        specular[i] = s[static_cast<size_t>(i)];
    }
    shininess = GetShininess();
}

void Material_cls::ApplyGLMaterial() {
    std::array<float, 4> ambient = GetColour("Ambient");
    const std::array<float, 4> diffuse = GetColour("Diffuse");
    const std::array<float, 4> specular = GetColour("Specular");
    // The alpha travels in the ambient colour, which the programs read.
    ambient[3] = GetAlpha();
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient.data());
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse.data());
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular.data());
    // GL accepts exponents from 0 to 128 here.
    glMaterialf(GL_FRONT, GL_SHININESS, GetShininess());
    // Culling is only ever switched on here; with the option off, the state left by earlier
    // drawing stays in force.
    if (mOption.mCullBack.GetInt() != 0) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
}

void Material_cls::UseShader(int lightCount, int sampleIndex, bool textured) {
    const long long type = mShaderType.GetInt();
    const bool texture = textured || mTexture.mTexturePath.mValue != "None";
    const int dissolve = static_cast<int>(mShaderDissolve.GetInt());
    const char* name = ProgramOf(type);
    // A type without a program, or a library that does not exist yet, returns before anything is
    // bound, so the program in use stays as it was.
    if (!name || !gShaderLibrary) return;
    const int index = REQUIRE_GLOBAL(gShaderLibrary).IndexOf(name);
    if (index < 0) return;
    ShaderItem_cls& program = REQUIRE_GLOBAL(gShaderLibrary).GetProgram(index);
    if (!gShaderLibrary->Bind(program)) return;
    const int flat = mShaderFlat.GetInt() != 0 ? 1 : 0;
    // This program gets the flat flag alone; the light, fog, shadow and texture uniforms below are
    // skipped for it.
    if (type == ObjectShader_NormalMap) {
        SetInt(program, "bFlat", flat);
        return;
    }
    if (dissolve > 0) SetEnsembleDitherUniforms(program, sampleIndex);
    REQUIRE_GLOBAL(gShaderLibrary).SetFogUniforms(program);
    SetShadowMapUniforms(program);
    SetInt(program, "lightNumber", lightCount);
    const GLint receive = program.Location("lightRecieve");
    if (receive >= 0) {
        // Uniform values stay in a program between uses, so all seven entries are written again
        // each time.
        const GLint ones[7] = {1, 1, 1, 1, 1, 1, 1};
        glUniform1iv(receive, 7, ones);
    }
    // A sampler uniform holds a texture unit number, not a texture name: 0 stands for GL_TEXTURE0.
    SetInt(program, "textureImage", 0);
    SetInt(program, "textureMode", texture ? 1 : 0);
    SetInt(program, "useTexAlpha", type == 2 ? 1 : 0);
    SetInt(program, "dissolveMode", dissolve);
    if (type == 2 || type == 3) SetInt(program, "bFlat", flat);
    if (type == 3) {
        SetFloat(program, "boldness", static_cast<float>(mToonBoldness.GetDouble()));
        SetInt(program, "shadowVolumeMode", 1);
        SetFloat(program, "edgeThreshold", static_cast<float>(mToonThreshold.GetDouble()));
    }
}

void Material_cls::UseLineShader(int sampleIndex) {
    // UseShader returns quietly when there is no library, whereas this method requires one.
    ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
    const int index = library.IndexOf("LineBasic");
    if (index < 0) return;
    ShaderItem_cls& program = library.GetProgram(index);
    if (!library.Bind(program)) return;
    const int dissolve = static_cast<int>(mShaderDissolve.GetInt());
    if (dissolve > 0) SetEnsembleDitherUniforms(program, sampleIndex);
    // Written even though it is zero, because the program keeps the last value it was given.
    SetInt(program, "fogMode", 0);
    SetInt(program, "dissolveMode", dissolve);
}

void Material_cls::WriteBlock(Attribute_cls& attribute, wxString& out) {
    out << "ReadMaterial::Begin\n";
    // The qualified call picks the writer of the settings list itself, whatever WriteBlock the
    // attribute's own class declares. The groups follow it inside the same block.
    attribute.ConfListContainer_cls::WriteBlock(out);
    for (auto& g : attribute.mGroups)
        g->WriteBlock(out);
    out << "ReadMaterial::End\n";
}

bool Material_cls::ReadBlock(Attribute_cls& attribute, LineSource& lines, const wxString& first,
                             const wxString& rest, const wxString& legacyListName) {
    (void)rest;
    // Nothing has been read from lines yet, so after false the caller can offer the same line to
    // another reader, as ReadInObjectBlock does.
    if (first != "ReadMaterial") return false;
    wxString line;
    while (lines.ReadLine(line)) {
        wxString lineRest = line;
        // The first field is cut off and lineRest keeps what follows: "ConfItemList::Begin::Name"
        // gives "ConfItemList" and "Begin::Name".
        const wxString field = TakeFirstToken(lineRest, "::");
        if (attribute.ReadBlockLine(lines, field, lineRest)) continue;
        if (field == "ConfItemList" && !legacyListName.empty() && lineRest == "Begin::" + legacyListName) {
            // The list under the name older files gave it belongs here too.
            const wxString own = attribute.GetListName();
            // The list bears the older name only while its block is read. The present name was
            // copied beforehand and is put back afterwards, or the list would stay renamed.
            attribute.SetListName(legacyListName);
            attribute.ReadBlockLine(lines, field, lineRest);
            attribute.SetListName(own);
            continue;
        }
        // For an unknown group nothing more is consumed here; its lines pass through this loop one
        // by one and are dropped unless they match a known field.
        if (field == "ReadParamGroup") {
            if (ParamGroup* group = attribute.FindParamGroup(TakeFirstToken(lineRest, "::")))
                group->ReadBlockLines(lines);
            continue;
        }
        // The closing line written by WriteBlock begins with the same word as the opening one, so
        // the first field is enough to end the loop. Running out of lines ends it too, and the
        // block still counts as read.
        if (field == "ReadMaterial") break;
    }
    return true;
}

Material_cls* SurfaceMaterialOf(SceneObj_cls& object) {
    Attribute_cls* material = object.GetMaterial();
    // The kind test is what permits the static_cast below, so a class that reports Surface must
    // derive from Material_cls.
    if (!material || material->GetMaterialKind() != MaterialKind::Surface) return nullptr;
    return static_cast<Material_cls*>(material);
}

void WriteObjectWrittenAttributes(SceneObj_cls& object, wxString& out) {
    // The blocks come out in the order of the attribute list, and attributes that answer false are
    // left out.
    for (auto& a : object.mAttributes)
        if (a->IsWrittenByObject()) a->WriteInObjectBlock(out);
}
