/*
 * Holds the table of GL programs and binds them with their uniforms. The constructor reads the
 * stage texts and the shared function texts and puts the latter in place of markers; a program is
 * compiled only when Bind first needs it. A Use method takes a table item or a variant of it,
 * binds it, then sets uniforms from its parameter struct and from stored projection and fog state.
 * CaptureProjection and SetFog therefore have to run before the Use methods that read their
 * values. With a null parameter pointer a Use method still binds, and the uniforms keep their last
 * values.
 */
#include "glsl/clsshaderlibrary.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/clsfileloader.h"
#include "core/clsmatrix44f.h"
#include "core/clsrequire.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsshadowmapctrl.h"

namespace {
// One table row, from which the constructor makes one ShaderItem_cls. The setters find uniforms
// through these names, so a uniform that a stage declares but its row omits gets location -1, and
// writes to it are lost without an error.
struct ProgramRow {
    const char* name;
    const char* base;
    std::initializer_list<const char*> uniforms;
    std::initializer_list<const char*> attributes;
    const char* fixed; // E ensemble dither, F fog, S shadow map
};

// These macros paste shared runs of names into the rows and are undefined again after the table.
// The setters in this file look names up by text, so the order inside a row does not matter to
// them.
#define VOL_HEAD                                                                                             \
    "textureCC", "texVol_1", "texVol_2", "texVol_3", "texVol_4", "nestSize", "nestRim", "nestType"
// "blend" and "intervalFactor" are left out here because the Phong rows put "delta" in front of
// them.
#define VOL_TAIL "forceDiscard0", "trim", "intervalGlobal", "subQuality", "scaleZdash"
#define POINT_ATTR "pointSize", "colorCurveS", "colorCurveT", "filterAlpha", "paramBit"

// Positions are part of the interface: drawing code takes programs by index.
const ProgramRow kPrograms[ShaderLibrary::kProgramCount] = {
    {"ClampAlpha", "GL/ClampAlpha", {"textureImage"}, {}, ""},
    {"Exposure",
     "GL/Exposure",
     {"textureImage", "levelMin", "levelMax", "gamma", "hueOffset", "saturation", "blendMode", "alpha"},
     {},
     ""},
    {"Blur", "GL/Blur", {"textureImage", "type", "kernel", "width", "quality", "gamma"}, {}, ""},
    {"FocalBlur",
     "GL/FocalBlur",
     {"textureImage", "textureImage1", "quality", "gamma", "projMatrix10", "projMatrix14", "focalDistance",
      "widthBase"},
     {},
     ""},
    {"FocalBlurB",
     "GL/FocalBlurB",
     {"textureImage", "textureImage1", "quality", "gamma", "projMatrix10", "projMatrix14", "focalDistance",
      "widthBase"},
     {},
     ""},
    {"Glare",
     "GL/Glare",
     {"textureImage", "type", "width", "quality", "rayNum", "offset", "crit", "enhance", "fade"},
     {},
     ""},
    {"RemoveAlpha", "GL/RemoveAlpha", {"textureImage", "extremeAlpha", "convert", "backgroundTile"}, {}, ""},
    {"Overlay",
     "GL/Overlay",
     {"textureImage", "textureImage1", "texAlpha", "texXScale", "texYScale"},
     {},
     ""},
    {"SSAO",
     "GL/SSAO",
     {"textureImage", "textureImage1", "quality", "projMatrix10", "projMatrix14", "factor", "radius",
      "baseColor", "type"},
     {},
     ""},
    {"Depth", "GL/ConvertDepth", {"textureImage", "projMatrix10", "projMatrix14", "depthMax"}, {}, ""},
    {"VolumeCrossSection",
     "GL/VolumeCrossSection",
     {VOL_HEAD, "clipBoxMin", "clipBoxMax", "ignoreAlpha"},
     {},
     ""},
    {"VolumeBasic",
     "GL/VolumeBasic",
     {VOL_HEAD, "clipBoxMin", "clipBoxMax", VOL_TAIL, "blend", "intervalFactor"},
     {},
     ""},
    {"VolumePhong",
     "GL/VolumePhong",
     {VOL_HEAD, "lightNumber", "clipBoxMin", "clipBoxMax", "ambientClr", "diffuseClr", "specularClr",
      "shininess", VOL_TAIL, "delta", "blend", "intervalFactor"},
     {},
     "S"},
    {"VolumePhongShadow",
     "GL/VolumePhongShadow",
     {VOL_HEAD, "lightNumber", "shadowAlpha", "shadowQuality", "clipBoxMin", "clipBoxMax", "ambientClr",
      "diffuseClr", "specularClr", "shininess", VOL_TAIL, "delta", "blend", "intervalFactor"},
     {},
     ""},
    {"VolumeScatter",
     "GL/VolumeScatter",
     {VOL_HEAD, "lightNumber", "clipBoxMin", "clipBoxMax", "ambientClr", "diffuseClr", "specularClr",
      "shininess", "scatterFactor", VOL_TAIL, "blend", "intervalFactor"},
     {},
     ""},
    {"VolumeScatterShadow",
     "GL/VolumeScatterShadow",
     {VOL_HEAD, "lightNumber", "shadowAlpha", "shadowQuality", "clipBoxMin", "clipBoxMax", "ambientClr",
      "diffuseClr", "specularClr", "shininess", "scatterFactor", VOL_TAIL, "blend", "intervalFactor"},
     {},
     ""},
    {"VolumeShadowMap",
     "GL/VolumeShadowMap",
     {VOL_HEAD, "clipBoxMin", "clipBoxMax", VOL_TAIL, "blend", "intervalFactor", "dissolveMode"},
     {},
     "ES"},
    {"ObjectGouraud",
     "GL/Gouraud",
     {"lightNumber", "lightRecieve", "textureImage", "textureMode", "useTexAlpha", "dissolveMode"},
     {},
     "EFS"},
    {"ObjectPhong",
     "GL/Phong",
     {"lightNumber", "lightRecieve", "textureImage", "textureMode", "useTexAlpha", "dissolveMode", "bFlat"},
     {},
     "EFS"},
    {"ObjectToon",
     "GL/Outline",
     {"boldness", "lightNumber", "lightRecieve", "textureImage", "textureMode", "useTexAlpha", "dissolveMode",
      "shadowVolumeMode", "edgeThreshold", "bFlat"},
     {},
     "EFS"},
    {"ObjectProjectNormal", "GL/ProjectedNormal", {"bFlat"}, {}, ""},
    {"LineBasic", "GL/LineBasic", {"fogMode", "dissolveMode"}, {}, "E"},
    {"PointBasic",
     "GL/PointBasic",
     {"lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "viewport", "baseDistance",
      "dissolveMode"},
     {POINT_ATTR},
     "EF"},
    {"PointBillboard",
     "GL/PointBillboard",
     {"lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "dissolveMode",
      "baseInvModelMatrix", "modelInvBaseMatrix", "baseInvMatrix", "rotationMatrix", "modelViewMatrix",
      "modelViewProjectionMatrix", "twistMode", "ortho", "atras_sizeX", "atras_sizeY"},
     {POINT_ATTR, "twistID"},
     "EFS"},
    {"PointBillboardLOD",
     "GL/PointBillboardLOD",
     {"lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "dissolveMode",
      "baseInvModelMatrix", "modelInvBaseMatrix", "baseInvMatrix", "rotationMatrix", "modelViewMatrix",
      "modelViewProjectionMatrix", "twistMode", "ortho", "LODThreshold", "LODCritRadius"},
     {POINT_ATTR, "twistID"},
     "EFS"},
    {"SphereGouraud",
     "GL/SphereGouraud",
     {"lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "useTexAlpha", "dissolveMode"},
     {"colorCurveS", "colorCurveT"},
     "EFS"},
    {"SpherePhong",
     "GL/SpherePhong",
     {"lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "useTexAlpha", "dissolveMode",
      "bFlat"},
     {"colorCurveS", "colorCurveT"},
     "EFS"},
    {"SphereToon",
     "GL/SphereToon",
     {"boldness", "lightNumber", "lightRecieve", "textureColorCurve", "textureImage", "useTexAlpha",
      "dissolveMode", "edgeThreshold", "bFlat"},
     {"colorCurveS", "colorCurveT"},
     "EFS"},
    {"SVTriangleMesh",
     "GL/SVTriangleMesh",
     {"shadowLength", "offsetFactor", "cullingSide", "forClosed"},
     {},
     ""},
    {"HF",
     "GL/HF",
     {"lightNumber", "lightRecieve", "textureHeight", "channel", "textureImage", "textureCC", "textureMode",
      "useTexAlpha", "dissolveMode", "bFlat"},
     {},
     "EFS"},
    {"SVTriangleMeshHF",
     "GL/SVTriangleMeshHF",
     {"shadowLength", "offsetFactor", "cullingSide", "forClosed", "textureHeight", "channel"},
     {},
     ""},
    {"StreamlineBasic",
     "GL/StreamlineBasic",
     {"lightNumber", "textureMode", "textureColorCurve", "dissolveMode", "useClip", "clipBoxMin",
      "clipBoxMax", "matrix16", "smoothWidth", "thinningFactor"},
     {},
     "EF"},
    {"StreamlineTriangles",
     "GL/StreamlineTriangles",
     {"lightNumber", "textureMode", "textureColorCurve", "textureSample", "dissolveMode", "lineWidth",
      "viewport", "mappingType", "useClip", "clipBoxMin", "clipBoxMax", "matrix16", "smoothWidth",
      "thinningFactor"},
     {},
     "EF"},
};
#undef VOL_HEAD
#undef VOL_TAIL
#undef POINT_ATTR

// Each value is the position of its row in kPrograms, and nothing checks that the two agree: a row
// inserted in the middle shifts all later numbers. The gaps, 17 to 21 and 28 to 30, are rows that
// this file does not address by name.
enum ProgramIndex {
    kClampAlpha = 0,
    kExposure = 1,
    kBlur = 2,
    kFocalBlur = 3,
    kFocalBlurB = 4,
    kGlare = 5,
    kRemoveAlpha = 6,
    kOverlay = 7,
    kSSAO = 8,
    kDepth = 9,
    kVolumeCrossSection = 10,
    kVolumeBasic = 11,
    kVolumePhong = 12,
    kVolumePhongShadow = 13,
    kVolumeScatter = 14,
    kVolumeScatterShadow = 15,
    kVolumeShadowMap = 16,
    kPointBasic = 22,
    kPointBillboard = 23,
    kPointBillboardLOD = 24,
    kSphereGouraud = 25,
    kSpherePhong = 26,
    kSphereToon = 27,
    kStreamlineBasic = 31,
    kStreamlineTriangles = 32
};

// Uniform setters by name; a name the program does not use is a GL no-op (-1).
struct Uniforms {
    // The glUniform calls write to the current program, not to r, so Bind(r) must have succeeded
    // first. Otherwise r's locations would be applied to whatever program is current.
    const ShaderItem_cls& r;
    void I(const char* n, int v) const { glUniform1i(r.Location(n), v); }
    void F(const char* n, float v) const { glUniform1f(r.Location(n), v); }
    void F3(const char* n, const float* v) const { glUniform3fv(r.Location(n), 1, v); }
    // For a GLSL array of three floats, where F3 is for a vec3. GL rejects the wrong one of the
    // two calls and leaves the uniform as it was.
    void FA3(const char* n, const float* v) const { glUniform1fv(r.Location(n), 3, v); }
    void F4(const char* n, float a, float b, float c, float d) const {
        const float v[4] = {a, b, c, d};
        glUniform4fv(r.Location(n), 1, v);
    }
    // A null matrix is skipped and the uniform keeps its last value. GL_FALSE means that the 16
    // floats are already in GL's column order.
    void M4(const char* n, const float* m) const {
        if (m) glUniformMatrix4fv(r.Location(n), 1, GL_FALSE, m);
    }
    void IA(const char* n, const int* v, int count) const { glUniform1iv(r.Location(n), count, v); }
};
} // namespace

// Makes no GL call of its own; compiling is left to Bind. The function texts have to be read
// before the FillMarkers loop at the end, and that loop has to run before a first build or variant
// copies the stage texts.
ShaderLibrary::ShaderLibrary() {
    mPrograms.reserve(kProgramCount);
    for (const ProgramRow& row : kPrograms) {
        ShaderItem_cls item(row.name);
        // One letter per group: "EFS" sets all three flags, "ES" leaves fog off. LookUpUniforms
        // fetches a group's locations only when its flag is set.
        const wxString fixed(row.fixed);
        item.mUsesEnsembleDither = fixed.Contains("E");
        item.mUsesFog = fixed.Contains("F");
        item.mUsesShadowMap = fixed.Contains("S");
        for (const char* u : row.uniforms)
            item.mUniformNames.emplace_back(u);
        for (const char* a : row.attributes)
            item.mAttributeNames.emplace_back(a);
        // The base need not equal the name: the row "Depth" reads GL/ConvertDepth.vert and its
        // companions.
        item.LoadSources(row.base);
        mPrograms.push_back(std::move(item));
    }
    ReadTextFile("GL/CommonDefinitionsShader.h", mFunctionTexts.mCommonDefinitions, true);
    ReadTextFile("GL/FUNCTION/SpotEffect.txt", mFunctionTexts.mSpotEffect, true);
    ReadTextFile("GL/FUNCTION/FogEffect.txt", mFunctionTexts.mFogEffect, true);
    ReadTextFile("GL/FUNCTION/Normal.txt", mFunctionTexts.mNormal, true);
    ReadTextFile("GL/FUNCTION/EnsembleDithering.txt", mFunctionTexts.mEnsembleDithering, true);
    ReadTextFile("GL/FUNCTION/VolumeNest.txt", mFunctionTexts.mVolumeNest, true);
    ReadTextFile("GL/FUNCTION/ShadowMap.txt", mFunctionTexts.mShadowMap, true);
    for (ShaderItem_cls& p : mPrograms)
        FillMarkers(p);
}

// Puts the shared texts into the pristine sources, so that later working copies and variants
// inherit them. The markers are GLSL comments, so one that is left in place does no harm to the
// compile.
void ShaderLibrary::FillMarkers(ShaderItem_cls& r) const {
    auto fill = [](wxString& text, const char* marker, const wxString& code) {
        // The last argument replaces each occurrence. An empty function text simply removes its
        // marker.
        text.Replace(marker, code, true);
    };
    fill(r.mVertexSource, "//##COMMON_DEFINITIONS_SHADER##", mFunctionTexts.mCommonDefinitions);
    fill(r.mVertexSource, "//##FUNC_SPOT_EFFECT##", mFunctionTexts.mSpotEffect);
    fill(r.mVertexSource, "//##FUNC_FOG_EFFECT##", mFunctionTexts.mFogEffect);
    fill(r.mGeometrySource, "//##COMMON_DEFINITIONS_SHADER##", mFunctionTexts.mCommonDefinitions);
    wxString& f = r.mFragmentSource;
    fill(f, "//##FUNC_SPOT_EFFECT##", mFunctionTexts.mSpotEffect);
    fill(f, "//##FUNC_FOG_EFFECT##", mFunctionTexts.mFogEffect);
    fill(f, "//##FUNC_NORMAL##", mFunctionTexts.mNormal);
    fill(f, "//##FUNC_ENSEMBLE_DITHERING##", mFunctionTexts.mEnsembleDithering);
    fill(f, "//##FUNC_VOLUME_NEST##", mFunctionTexts.mVolumeNest);
    fill(f, "//##FUNC_SHADOW_MAP##", mFunctionTexts.mShadowMap);
    // The call goes in only when the function's text was read. Without it the marker stays a
    // comment, where a call to an undefined function would break the compile. The shadow map call
    // below follows the same rule.
    if (!mFunctionTexts.mEnsembleDithering.empty())
        fill(f, "//##APPLY_ENSEMBLE_DITHERING##", "EnsembleDithering(alpha);");
    if (!mFunctionTexts.mShadowMap.empty())
        fill(f, "//##APPLY_SHADOW_MAP##", "colorFactor = ShadowMapFunc();");
}

// Exact match against the names in the table; variants are not searched, although they carry the
// name of their base.
int ShaderLibrary::IndexOf(const wxString& name) const {
    for (size_t i = 0; i < mPrograms.size(); ++i)
        if (mPrograms[i].mName == name) return static_cast<int>(i);
    return -1;
}

// Makes r current, building it on first use. A failed compile or link is not repeated on later
// calls, because mAttempted stays set until Release. On failure the program that was current
// before stays current, so callers must check the result before they set uniforms.
bool ShaderLibrary::Bind(ShaderItem_cls& r) {
    if (!r.mAttempted) r.MakeShader();
    if (!r.mBuilt) return false;
    // Skips the GL call when the program is already current. This relies on programs being
    // switched through Bind and Unbind: a direct glUseProgram elsewhere would make mCurrentProgram
    // stale. Building does not disturb it, since LookUpUniforms restores the previous program.
    if (mCurrentProgram != r.mProgram) {
        glUseProgram(r.mProgram);
        mCurrentProgram = r.mProgram;
    }
    return true;
}

void ShaderLibrary::Unbind() {
    if (mCurrentProgram != 0) {
        // The entry point is tested because it may not be loaded; the record is cleared in either
        // case.
        if (glUseProgram) glUseProgram(0);
        mCurrentProgram = 0;
    }
}

void ShaderLibrary::ReleaseAll() {
    // Goes first so that mCurrentProgram does not keep the number of a deleted program. GL may
    // hand the number out again, and Bind would then take the new program for the current one.
    Unbind();
    for (ShaderItem_cls& p : mPrograms)
        p.Release();
    for (auto& v : mVariants)
        v.second->Release();
    // Variants are dropped rather than kept for a rebuild: Release has emptied their working
    // texts, and with them the injected lines, so MakeShader would build the plain program under
    // the variant's key. Pointers obtained from VolumeVariant are invalid from here on.
    mVariants.clear();
    mVariantUse.clear();
}

// Returns the item for one pair of index and key, made on first request. An index out of range
// gives null, an empty key the base program itself. Since inject runs only on creation, the key
// must reflect everything that inject puts in; otherwise two different texts would share one
// entry. The pointer holds until the variant is evicted or ReleaseAll runs, so it should be
// fetched anew for each use.
ShaderItem_cls* ShaderLibrary::VolumeVariant(int index, const wxString& key,
                                             const std::function<void(ShaderItem_cls&)>& inject) {
    if (index < 0 || index >= static_cast<int>(mPrograms.size())) return nullptr;
    if (key.empty()) return &mPrograms[static_cast<size_t>(index)];
    const std::pair<int, wxString> id(index, key);
    // A higher stamp means more recent use. The requested id is stamped on each call, whether its
    // variant exists or not.
    mVariantUse[id] = ++mVariantClock;
    // The lookup already adds an empty slot, so size() below counts the newcomer. That is why the
    // loop tests with > and still ends with at most kMaxVolumeVariants entries. Erasing other
    // entries leaves this reference valid.
    std::unique_ptr<ShaderItem_cls>& slot = mVariants[id];
    if (!slot) {
        // States come and go (an animated radius makes one per value): the
        // longest unused variant makes room, so their number stays bounded.
        while (mVariants.size() > kMaxVolumeVariants) {
            // Scans for the lowest stamp but passes over the requested id, whose slot is still
            // empty. With stamps 5, 2 and 9, the 9 being the new one, the entry with 2 goes.
            auto oldest = mVariantUse.end();
            for (auto it = mVariantUse.begin(); it != mVariantUse.end(); ++it)
                if (it->first != id && (oldest == mVariantUse.end() || it->second < oldest->second))
                    oldest = it;
            if (oldest == mVariantUse.end()) break;
            auto victim = mVariants.find(oldest->first);
            if (victim != mVariants.end()) {
                // The variant being removed may be the current program. Its number must leave
                // mCurrentProgram before GL can reuse it, or a later Bind would skip glUseProgram
                // for a different program.
                if (mCurrentProgram != 0 && mCurrentProgram == victim->second->mProgram) Unbind();
                // ShaderItem_cls has no destructor that deletes its program, so Release must come
                // before the entry is erased, or the GL program would leak.
                victim->second->Release();
                mVariants.erase(victim);
            }
            mVariantUse.erase(oldest);
        }
        // A copy of the pristine record: sources and uniform names, no program.
        slot = std::make_unique<ShaderItem_cls>(mPrograms[static_cast<size_t>(index)]);
        // The copied number belongs to the base item. Left in place, it would let the variant's
        // Release delete the base's program.
        slot->mProgram = 0;
        slot->mBuilt = slot->mAttempted = false;
        slot->mUniformLocations.clear();
        // Filled here instead of by MakeShader, because inject edits the working texts. MakeShader
        // then finds them filled and leaves them alone.
        slot->mWorkVertexSource = slot->mVertexSource;
        slot->mWorkGeometrySource = slot->mGeometrySource;
        slot->mWorkFragmentSource = slot->mFragmentSource;
        if (inject) inject(*slot);
    }
    return slot.get();
}

void InverseProjectionTerms(const double m[16], float& inv11, float& inv15) {
    // Elements 11 and 15 of the inverse projection: the bottom row of the
    // inverse of the (z, w) block. A perspective projection gives 1/m14 and
    // m10/m14, an orthographic one 0 and 1.
    const double det = m[10] * m[15] - m[14] * m[11];
    // A block that cannot be inverted gives two zeros instead of a division by zero.
    if (std::fabs(det) < 1e-30) {
        inv11 = 0.0f;
        inv15 = 0.0f;
        return;
    }
    inv11 = static_cast<float>(-m[11] / det);
    inv15 = static_cast<float>(m[10] / det);
}

// Reads the fixed-function projection matrix as it stands at the call. The values are copies, so
// this has to be called again after the projection changes; focal blur, SSAO, depth and fog use
// what was captured last.
void ShaderLibrary::CaptureProjection() {
    double m[16];
    ::glGetDoublev(GL_PROJECTION_MATRIX, m);
    mProjMatrix10 = static_cast<float>(m[10]);
    mProjMatrix14 = static_cast<float>(m[14]);
    InverseProjectionTerms(m, mProjInv11, mProjInv15);
}

// Sets the three dither uniforms for sample i out of the controller's sample count n. For i = 1
// and n = 4, A is (0.25, 0.125) and C is 100 * (sin 0.2, cos 0.2), about (19.9, 98.0).
void SetEnsembleDitherUniforms(const ShaderItem_cls& r, int i) {
    const int n = REQUIRE_GLOBAL(gEnsembleCtrl).GetSampleCount();
    // Converted before the division, since i / n in integers would be 0 for each sample below n.
    const float fi = static_cast<float>(i), fn = static_cast<float>(n);
    glUniform2f(r.mEnsembleParamALoc, fi / fn, 0.5f * fi / fn);
    glUniform1f(r.mEnsembleParamBLoc, fi + 43758.546875f);
    // A point on a circle of radius 100 that moves on by 0.1 radian per sample.
    glUniform2f(r.mEnsembleParamCLoc, 100.0f * std::sin(0.1f * (fi + 1.0f)),
                100.0f * std::cos(0.1f * (fi + 1.0f)));
}

// Only stores the values; they reach a program when a Use method next calls SetFogUniforms. The
// mode also decides which variant SphereVariant picks, so it must be set before the sphere methods
// run.
void ShaderLibrary::SetFog(int mode, const float objColor[3]) {
    mFogMode = mode;
    for (int i = 0; i < 3; ++i)
        mFogObjColor[i] = objColor[i];
}

// Combines the stored fog state with the inverse projection terms of the last CaptureProjection.
// For a program without the fog flag the locations are -1 and the calls do nothing.
void ShaderLibrary::SetFogUniforms(const ShaderItem_cls& r) {
    glUniform1i(r.mFogModeLoc, mFogMode);
    glUniform3fv(r.mFogObjColorLoc, 1, mFogObjColor);
    glUniform1f(r.mProjInv11Loc, mProjInv11);
    glUniform1f(r.mProjInv15Loc, mProjInv15);
}

void SetShadowMapUniforms(const ShaderItem_cls& r) {
    const ShadowMapCtrl_cls* sm = &REQUIRE_GLOBAL(gShadowMapCtrl);
    int k = sm->currentLight;
    // An index beyond the light arrays is treated like -1, meaning no shadow light, so the array
    // reads below stay in range.
    if (k >= ShadowMapCtrl_cls::kMaxLights) k = -1;
    // Without a light, the matrices and the map size keep their last values; SM_Perspective is set
    // to -1 further down instead.
    if (k != -1) {
        glUniformMatrix4fv(r.mSmLightViewMatrixLoc, 1, GL_FALSE, sm->lightMatrices[k]);
        glUniform1f(r.mSmOrthoSizeLoc, static_cast<float>(sm->mOrthoMapSize.GetDouble()));
        glUniformMatrix4fv(r.mSmViewMatrixInvLoc, 1, GL_FALSE, sm->viewMatrixInverse);
    }
    // Set in both cases: a sampler left at its default would read unit 0, which the volume and
    // point setters give to another texture.
    glUniform1i(r.mSmTextureLoc, 6);
    if (k != -1) {
        glUniform1f(r.mSmProjMatrix10Loc, sm->projElement10[k]);
        glUniform1f(r.mSmProjMatrix14Loc, sm->projElement14[k]);
        glUniform1i(r.mSmPerspectiveLoc, sm->perspective[k]);
        glUniform1i(r.mSmCubicMapLoc, sm->cubeMap[k]);
    } else {
        glUniform1f(r.mSmProjMatrix10Loc, 0.0f);
        glUniform1f(r.mSmProjMatrix14Loc, 0.0f);
        glUniform1i(r.mSmPerspectiveLoc, -1);
    }
}

// This program takes no parameters, so there is no struct to pass and only the texture unit to
// set.
void ShaderLibrary::UseClampAlpha() {
    ShaderItem_cls& r = mPrograms[kClampAlpha];
    if (Bind(r)) Uniforms{r}.I("textureImage", 0);
}

void ShaderLibrary::UseBlur(const BlurParams* p) {
    ShaderItem_cls& r = mPrograms[kBlur];
    // Bind comes first in the test, so the program becomes current even when p is null. The other
    // Use methods rely on the same order.
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("type", p->type);
    u.I("kernel", p->kernel);
    u.F("width", p->width);
    u.I("quality", p->quality);
    // One gamma value serves all four components of the vec4.
    u.F4("gamma", p->gamma, p->gamma, p->gamma, p->gamma);
}

// Shared by the two focal blur programs, whose rows list the same uniforms. The projection
// elements are not in p but come from CaptureProjection.
void ShaderLibrary::BindFocalBlur(ShaderItem_cls& r, const FocalBlurParams* p) {
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("textureImage1", 1);
    u.I("quality", p->quality);
    u.F4("gamma", p->gamma, p->gamma, p->gamma, p->gamma);
    u.F("projMatrix10", mProjMatrix10);
    u.F("projMatrix14", mProjMatrix14);
    u.F("focalDistance", p->focalDistance);
    u.F("widthBase", p->widthBase);
}

void ShaderLibrary::UseFocalBlur(const FocalBlurParams* p) {
    BindFocalBlur(mPrograms[kFocalBlur], p);
}

void ShaderLibrary::UseFocalBlurB(const FocalBlurParams* p) {
    BindFocalBlur(mPrograms[kFocalBlurB], p);
}

void ShaderLibrary::UseGlare(const GlareParams* p) {
    ShaderItem_cls& r = mPrograms[kGlare];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("type", p->type);
    u.F("width", p->width);
    u.I("quality", p->quality);
    u.I("rayNum", p->rayNum);
    u.F("offset", p->offset);
    u.F("crit", p->crit);
    u.F("enhance", p->enhance);
    u.F("fade", p->fade);
}

void ShaderLibrary::UseRemoveAlpha(const RemoveAlphaParams* p) {
    ShaderItem_cls& r = mPrograms[kRemoveAlpha];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("extremeAlpha", p->extremeAlpha);
    u.I("convert", p->convert);
    u.I("backgroundTile", p->backgroundTile);
}

void ShaderLibrary::UseOverlay(const OverlayParams* p) {
    ShaderItem_cls& r = mPrograms[kOverlay];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("textureImage1", 1);
    u.F("texAlpha", p->texAlpha);
    u.F("texXScale", p->texXScale);
    u.F("texYScale", p->texYScale);
}

void ShaderLibrary::UseSSAO(const SSAOParams* p) {
    ShaderItem_cls& r = mPrograms[kSSAO];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.I("textureImage1", 1);
    u.I("quality", p->quality);
    // Taken from the last CaptureProjection, so that must have seen the scene's projection, not
    // one set up for drawing this pass.
    u.F("projMatrix10", mProjMatrix10);
    u.F("projMatrix14", mProjMatrix14);
    u.F("factor", p->factor);
    u.F("radius", p->radius);
    u.F3("baseColor", p->baseColor);
    u.I("type", p->type);
}

void ShaderLibrary::UseDepth(const DepthParams* p) {
    ShaderItem_cls& r = mPrograms[kDepth];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    u.F("projMatrix10", mProjMatrix10);
    u.F("projMatrix14", mProjMatrix14);
    u.F("depthMax", p->depthMax);
}

void ShaderLibrary::UseExposure(const ExposureParams* p) {
    ShaderItem_cls& r = mPrograms[kExposure];
    if (!Bind(r) || !p) return;
    Uniforms u{r};
    u.I("textureImage", 0);
    // One level serves the first three components, while the fourth is fixed at 0 here and at 1
    // for levelMax. A levelMin of 0.2 is sent as (0.2, 0.2, 0.2, 0).
    u.F4("levelMin", p->levelMin, p->levelMin, p->levelMin, 0.0f);
    u.F4("levelMax", p->levelMax, p->levelMax, p->levelMax, 1.0f);
    u.F4("gamma", p->gamma, p->gamma, p->gamma, p->gamma);
    u.I("hueOffset", p->hueOffset);
    u.I("saturation", p->saturation);
    // These two are constants, not part of the parameters, and are sent again with each call.
    u.I("blendMode", 1);
    u.F("alpha", 1.0f);
}

// Sets what the volume programs have in common; r must already be bound. The nest and clip values
// are separate arguments because the cross section passes no head, and its parameters still have
// to supply them.
void ShaderLibrary::BindVolumeCommon(ShaderItem_cls& r, const VolumeParams* head, int nestType,
                                     const float* nestSize, const float* nestRim, const float* clipMin,
                                     const float* clipMax) {
    Uniforms u{r};
    // The units are fixed: 0 for textureCC and 1 to 4 for the volumes, so the caller has to bind
    // its textures there. Unit 6 belongs to the shadow map.
    u.I("textureCC", 0);
    u.I("texVol_1", 1);
    u.I("texVol_2", 2);
    u.I("texVol_3", 3);
    u.I("texVol_4", 4);
    // nestSize and nestRim go out as arrays of three floats, the clip corners below as vec3.
    u.FA3("nestSize", nestSize);
    u.FA3("nestRim", nestRim);
    u.I("nestType", nestType);
    u.F3("clipBoxMin", clipMin);
    u.F3("clipBoxMax", clipMax);
    // Null for the cross section, whose row lists none of these names.
    if (head) {
        u.F("intervalGlobal", head->intervalGlobal);
        u.I("subQuality", head->subQuality);
        u.F("scaleZdash", head->scaleZdash);
        u.I("blend", head->blend);
        u.F("intervalFactor", 1.0f);
    }
}

void ShaderLibrary::UseVolumeCrossSection(const VolumeCrossSectionParams* p) {
    ShaderItem_cls& r = Pick(kVolumeCrossSection);
    if (!Bind(r) || !p) return;
    // The null head leaves out the interval, quality and blend values.
    BindVolumeCommon(r, nullptr, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    Uniforms{r}.I("ignoreAlpha", p->ignoreAlpha);
}

void ShaderLibrary::UseVolumeBasic(const VolumeBasicParams* p) {
    ShaderItem_cls& r = Pick(kVolumeBasic);
    if (!Bind(r) || !p) return;
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    Uniforms u{r};
    u.I("forceDiscard0", p->forceDiscard0);
    u.I("trim", p->trim);
}

namespace {
// The light and material terms of the four lit volume programs, taken as plain values so that it
// does not depend on a parameter type.
void SetLit(const Uniforms& u, int lightNumber, int forceDiscard0, int trim, const float* ambient,
            const float* diffuse, const float* specular, float shininess) {
    u.I("lightNumber", lightNumber);
    u.I("forceDiscard0", forceDiscard0);
    u.I("trim", trim);
    u.F3("ambientClr", ambient);
    u.F3("diffuseClr", diffuse);
    u.F3("specularClr", specular);
    // Sent as an integer, so the fraction is cut off: 20.7 arrives as 20.
    u.I("shininess", static_cast<int>(shininess));
}
} // namespace

namespace {
// The lit volume programs share the material terms; each adds its own to the
// returned setter.
template <class P> Uniforms SetLitVolume(const ShaderItem_cls& r, const P* p) {
    // A template, so the parameter types need only share member names. The returned setter holds a
    // reference to r, which is an item of the library and outlives the call.
    Uniforms u{r};
    SetLit(u, p->lightNumber, p->forceDiscard0, p->trim, p->ambient, p->diffuse, p->specular, p->shininess);
    return u;
}

// The strength is divided by the quality: alpha 0.8, quality 4 and factor 0.5 give 0.8 / 4 * 0.5 =
// 0.1. shadowQuality must not be 0.
template <class P> void SetVolumeShadow(const Uniforms& u, const P* p) {
    u.I("shadowQuality", p->shadowQuality);
    u.F("shadowAlpha", p->alpha / static_cast<float>(p->shadowQuality) * p->shadowFactor);
}
} // namespace

void ShaderLibrary::UseVolumePhong(const VolumePhongParams* p) {
    ShaderItem_cls& r = Pick(kVolumePhong);
    if (!Bind(r) || !p) return;
    // This row carries the "S" flag, so the shadow map locations are there. VolumePhongShadow and
    // VolumeScatterShadow lack it and take shadowAlpha and shadowQuality instead.
    SetShadowMapUniforms(r);
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    SetLitVolume(r, p).F("delta", p->delta);
}

void ShaderLibrary::UseVolumePhongShadow(const VolumePhongShadowParams* p) {
    ShaderItem_cls& r = Pick(kVolumePhongShadow);
    if (!Bind(r) || !p) return;
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    // The setter is kept in a variable because two more groups of values follow; where a single
    // one follows, it is chained to the call.
    Uniforms u = SetLitVolume(r, p);
    u.F("delta", p->delta);
    SetVolumeShadow(u, p);
}

void ShaderLibrary::UseVolumeScatter(const VolumeScatterParams* p) {
    ShaderItem_cls& r = Pick(kVolumeScatter);
    if (!Bind(r) || !p) return;
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    SetLitVolume(r, p).F("scatterFactor", p->scatterFactor);
}

void ShaderLibrary::UseVolumeScatterShadow(const VolumeScatterShadowParams* p) {
    ShaderItem_cls& r = Pick(kVolumeScatterShadow);
    if (!Bind(r) || !p) return;
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    Uniforms u = SetLitVolume(r, p);
    u.F("scatterFactor", p->scatterFactor);
    SetVolumeShadow(u, p);
}

void ShaderLibrary::UseVolumeShadowMap(const VolumeShadowMapParams* p) {
    ShaderItem_cls& r = Pick(kVolumeShadowMap);
    if (!Bind(r) || !p) return;
    // Called without a test of the mode, unlike in the point and sphere methods, because
    // dissolveMode is fixed at 2 below.
    SetEnsembleDitherUniforms(r, p->ensembleSample);
    SetShadowMapUniforms(r);
    BindVolumeCommon(r, p, p->nestType, p->nestSize, p->nestRim, p->clipBoxMin, p->clipBoxMax);
    Uniforms u{r};
    u.I("forceDiscard0", p->forceDiscard0);
    u.I("trim", p->trim);
    u.I("dissolveMode", 2);
}

namespace {
// Light, texture and dissolve values shared by the point, billboard and sphere programs.
void SetPointUniforms(const ShaderItem_cls& r, int lightNumber, int dissolveMode) {
    Uniforms u{r};
    u.I("lightNumber", lightNumber);
    // An array of seven ones: each entry is switched on, whatever lightNumber is.
    const int receive[7] = {1, 1, 1, 1, 1, 1, 1};
    u.IA("lightRecieve", receive, 7);
    u.I("textureColorCurve", 0);
    // textureImage is an array of three samplers here, on units 1 to 3, because unit 0 holds the
    // colour curve. In the image filters above, the same name is a single sampler on unit 0.
    const int units[3] = {1, 2, 3};
    u.IA("textureImage", units, 3);
    u.I("dissolveMode", dissolveMode);
}
} // namespace

void ShaderLibrary::UsePointBasic(const PointBasicParams* p) {
    ShaderItem_cls& r = mPrograms[kPointBasic];
    if (!Bind(r) || !p) return;
    // With a mode below 1 the dither uniforms are left alone and keep their values from an earlier
    // draw.
    if (p->dissolveMode >= 1) SetEnsembleDitherUniforms(r, p->ensembleSample);
    SetFogUniforms(r);
    SetPointUniforms(r, p->lightNumber, p->dissolveMode);
    Uniforms u{r};
    // The viewport is converted element by element, as F4 sends floats.
    u.F4("viewport", static_cast<float>(p->viewport[0]), static_cast<float>(p->viewport[1]),
         static_cast<float>(p->viewport[2]), static_cast<float>(p->viewport[3]));
    u.F("baseDistance", p->baseDistance);
}

namespace {
// Sets what both billboard programs share. The library is passed in because the fog state lives
// there. The order of matrices is a contract with the two callers: a swapped pair would compile
// and still reach the wrong uniform. A null entry leaves its uniform unchanged.
void SetBillboardCommon(ShaderLibrary& lib, const ShaderItem_cls& r, int lightNumber, int ensembleSample,
                        int dissolveMode, const float* const matrices[5], int twistMode, int ortho) {
    if (dissolveMode >= 1) SetEnsembleDitherUniforms(r, ensembleSample);
    SetShadowMapUniforms(r);
    lib.SetFogUniforms(r);
    SetPointUniforms(r, lightNumber, dissolveMode);
    Uniforms u{r};
    u.M4("baseInvModelMatrix", matrices[0]);
    u.M4("modelInvBaseMatrix", matrices[1]);
    u.M4("baseInvMatrix", matrices[2]);
    u.M4("modelViewMatrix", matrices[3]);
    u.M4("modelViewProjectionMatrix", matrices[4]);
    // Axis and angle are constants, so this matrix is the same on each call. A local is enough,
    // since GL copies the values during the call.
    Matrix44f_cls rotation;
    const float axis[3] = {1.0f, 0.0f, 0.0f};
    MakeAxisRotationFloat(rotation, axis, -0.5235983f);
    u.M4("rotationMatrix", rotation.m);
    u.I("twistMode", twistMode);
    u.I("ortho", ortho);
}
} // namespace

void ShaderLibrary::UsePointBillboard(const PointBillboardParams* p) {
    ShaderItem_cls& r = mPrograms[kPointBillboard];
    if (!Bind(r) || !p) return;
    // Built only after the test for null above, as it reads p. The order must match the indices
    // that SetBillboardCommon uses.
    const float* const m[5] = {p->baseInvModelMatrix, p->modelInvBaseMatrix, p->baseInvMatrix,
                               p->modelViewMatrix, p->modelViewProjectionMatrix};
    SetBillboardCommon(*this, r, p->lightNumber, p->ensembleSample, p->dissolveMode, m, p->twistMode,
                       p->ortho);
    Uniforms u{r};
    // The spelling "atras" has to stay in step with the table row and the stage text; a corrected
    // name here alone would give location -1.
    u.I("atras_sizeX", p->atlasSizeX);
    u.I("atras_sizeY", p->atlasSizeY);
}

void ShaderLibrary::UsePointBillboardLOD(const PointBillboardLODParams* p) {
    ShaderItem_cls& r = mPrograms[kPointBillboardLOD];
    if (!Bind(r) || !p) return;
    // Same order as in UsePointBillboard; the two programs differ only in the uniforms set after
    // the common part.
    const float* const m[5] = {p->baseInvModelMatrix, p->modelInvBaseMatrix, p->baseInvMatrix,
                               p->modelViewMatrix, p->modelViewProjectionMatrix};
    SetBillboardCommon(*this, r, p->lightNumber, p->ensembleSample, p->dissolveMode, m, p->twistMode,
                       p->ortho);
    Uniforms u{r};
    u.F("LODThreshold", p->lodThreshold);
    u.F("LODCritRadius", p->lodCritRadius);
}

// Picks a sphere program specialised for the current state. It collects #define lines for what
// this draw does not need, and the same text serves as the variant's key, so draws with equal
// settings share one compiled program.
ShaderItem_cls& ShaderLibrary::SphereVariant(int index, const SphereParams& p) {
    const ShadowMapCtrl_cls& sm = REQUIRE_GLOBAL(gShadowMapCtrl);
    // The same tests the programs make on the uniforms set below.
    const bool noShadow = sm.currentLight == -1 || sm.currentLight >= ShadowMapCtrl_cls::kMaxLights;
    wxString defines;
    // Only the last decimal digit of the mode counts: 0, 10 and 20 switch fog off, 12 keeps it.
    if (mFogMode % 10 == 0) defines += "#define NO_FOG\n";
    if (noShadow) defines += "#define NO_SHADOW_MAP\n";
    // The exact opposite of the test in SetSphereCommon, so the dither code is compiled in just
    // when its uniforms are set.
    if (p.dissolveMode < 1) defines += "#define NO_ENSEMBLE_DITHER\n";
    if (p.untextured) defines += "#define NO_PARTICLE_TEXTURE\n";
    // The lights the programs loop over, as they test them: w = 0 is a
    // direction, which has neither attenuation nor a spot cone.
    bool directional = true;
    // Reads at most 8 lights from the fixed-function state, so the light positions must be set
    // before this runs. With no lights the loop is skipped and the directional variant is chosen.
    for (int i = 0; i < std::min(p.lightNumber, 8); ++i) {
        GLfloat position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ::glGetLightfv(static_cast<GLenum>(GL_LIGHT0 + i), GL_POSITION, position);
        if (position[3] != 0.0f) directional = false;
    }
    if (directional) defines += "#define DIRECTIONAL_LIGHTS\n";
    // Clamped to 0 to 8, which bounds the number of variants: 12 lights give LIGHT_COUNT 8, and -1
    // gives 0.
    defines += wxString::Format("#define LIGHT_COUNT %d\n", std::clamp(p.lightNumber, 0, 8));
    // Sprites and meshes differ in both stages; a sprite's vertex stage also
    // does per sphere what the pass's states leave the same over it.
    defines += p.impostor ? "#define SPHERE_IMPOSTOR\n" : "";
    // For meshes this stays empty and the vertex stage is compiled unchanged.
    const wxString both = p.impostor ? defines : wxString();
    // The key is never empty, as LIGHT_COUNT is always in it, so this does not fall back to the
    // base program. Capturing locals by reference works because inject runs inside this call and
    // is not kept.
    ShaderItem_cls* r = VolumeVariant(index, defines, [&defines, &both](ShaderItem_cls& item) {
        // After the version line, which must come first.
        auto insert = [](wxString& text, const wxString& lines) {
            // For "#version 120" followed by a newline, Find gives 12 and the lines go in at 13,
            // the start of the second line.
            const int eol = text.Find('\n');
            text.insert(eol == wxNOT_FOUND ? text.length() : static_cast<size_t>(eol) + 1, lines);
        };
        // Edits the working text only; the pristine source stays free of defines for the next
        // variant.
        insert(item.mWorkFragmentSource, defines);
        if (!both.empty()) insert(item.mWorkVertexSource, both);
    });
    // Not null, because the callers pass indices from ProgramIndex, which lie within the table.
    return *r;
}

namespace {
// Sets the uniforms for each feature without asking which ones the variant left out: a uniform
// that is gone from the compiled program has location -1, and the write is ignored.
void SetSphereCommon(ShaderLibrary& lib, const ShaderItem_cls& r, const SphereParams* p) {
    if (p->dissolveMode >= 1) SetEnsembleDitherUniforms(r, p->ensembleSample);
    lib.SetFogUniforms(r);
    SetShadowMapUniforms(r);
    SetPointUniforms(r, p->lightNumber, p->dissolveMode);
    Uniforms{r}.I("useTexAlpha", 1);
}
} // namespace

void ShaderLibrary::UseSphereGouraud(const SphereParams* p) {
    // The variant depends on *p, so a null p falls back to the plain table item, which is bound
    // without setting uniforms. The Phong and toon methods do the same.
    ShaderItem_cls& r = p ? SphereVariant(kSphereGouraud, *p) : mPrograms[kSphereGouraud];
    if (!Bind(r) || !p) return;
    SetSphereCommon(*this, r, p);
}

void ShaderLibrary::UseSpherePhong(const SpherePhongParams* p) {
    ShaderItem_cls& r = p ? SphereVariant(kSpherePhong, *p) : mPrograms[kSpherePhong];
    if (!Bind(r) || !p) return;
    SetSphereCommon(*this, r, p);
    // GLSL booleans are set through the integer call.
    Uniforms{r}.I("bFlat", p->flat ? 1 : 0);
}

void ShaderLibrary::UseSphereToon(const SphereToonParams* p) {
    ShaderItem_cls& r = p ? SphereVariant(kSphereToon, *p) : mPrograms[kSphereToon];
    if (!Bind(r) || !p) return;
    SetSphereCommon(*this, r, p);
    Uniforms u{r};
    // Set after the common part, but the order is free: these names do not overlap with those in
    // SetSphereCommon.
    u.F("boldness", p->boldness);
    u.F("edgeThreshold", p->edgeThreshold);
    u.I("bFlat", p->flat ? 1 : 0);
}

// Binds r and sets what both streamline programs share. False means that the program is not usable
// or p is null, and the caller must then set no uniforms of its own.
bool ShaderLibrary::BindStreamlineCommon(ShaderItem_cls& r, const StreamlineParams* p) {
    if (!Bind(r) || !p) return false;
    if (p->dissolveMode >= 1) SetEnsembleDitherUniforms(r, p->ensembleSample);
    SetFogUniforms(r);
    Uniforms u{r};
    u.I("lightNumber", 1);
    u.I("textureMode", p->textureMode);
    // Unit 1, because the triangle program uses unit 0 for textureSample.
    u.I("textureColorCurve", 1);
    u.I("dissolveMode", p->dissolveMode);
    float cmin[3] = {0, 0, 0}, cmax[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // A null bound is replaced by a limit of 9999 in that direction, so the two corners can be
        // given independently.
        cmin[k] = p->clipMin ? static_cast<float>(p->clipMin[k]) : -9999.0f;
        cmax[k] = p->clipMax ? static_cast<float>(p->clipMax[k]) : 9999.0f;
    }
    // Clipping is off only if all six limits still have their default. The exact comparison works
    // because 9999 is represented exactly in a float; a box given with just these limits counts as
    // no box.
    bool noClip = true;
    for (int k = 0; k < 3; ++k)
        if (cmin[k] != -9999.0f || cmax[k] != 9999.0f) noClip = false;
    // 0 is reserved for no clipping, so the mode is shifted by one: clipMode 0 is sent as 1.
    u.I("useClip", noClip ? 0 : p->clipMode + 1);
    u.F3("clipBoxMin", cmin);
    u.F3("clipBoxMax", cmax);
    // Narrowed to float, as M4 takes floats. Without a matrix, matrix16 keeps its last value.
    if (p->matrix) {
        float m[16];
        for (int k = 0; k < 16; ++k)
            m[k] = static_cast<float>(p->matrix[k]);
        u.M4("matrix16", m);
    }
    u.F("smoothWidth", p->smoothWidth);
    u.F("thinningFactor", p->thinningFactor);
    return true;
}

void ShaderLibrary::UseStreamlineBasic(const StreamlineParams* p) {
    // The result can be ignored, since this program has no uniforms beyond the common ones.
    BindStreamlineCommon(mPrograms[kStreamlineBasic], p);
}

void ShaderLibrary::UseStreamlineTriangles(const StreamlineTrianglesParams* p) {
    ShaderItem_cls& r = mPrograms[kStreamlineTriangles];
    // Stops before the values below would be written to another program or read through a null p.
    if (!BindStreamlineCommon(r, p)) return;
    Uniforms u{r};
    u.I("textureSample", 0);
    u.F("lineWidth", p->lineWidth);
    u.F4("viewport", static_cast<float>(p->viewport[0]), static_cast<float>(p->viewport[1]),
         static_cast<float>(p->viewport[2]), static_cast<float>(p->viewport[3]));
    u.I("mappingType", p->mappingType);
}
