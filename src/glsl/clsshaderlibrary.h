#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderparams.h"

// The program-wide owner of every GLSL program, built from the stage files
// and the shared function files at start-up, compiled program by program at
// first use; with the typed binders that make a program current and set its
// uniforms.
class ShaderLibrary {
public:
    static constexpr int kProgramCount = 33;
    ShaderLibrary();

    // Build on first use, then make current unless it is; false when the
    // program cannot be used.
    bool Bind(ShaderItem_cls& record);
    // Makes program 0 current when it is not.
    void Unbind();
    // Releases every program (a GL context must be current).
    void ReleaseAll();
    // Position of a program by name, -1 for none.
    int IndexOf(const wxString& name) const;

    void CaptureProjection();
    void SetFogUniforms(const ShaderItem_cls& record);

    // Binders, one per program: each makes its program current (building it
    // on first use) and, given a record, sets the program's uniforms from it.
    void UseClampAlpha();
    void UseBlur(const BlurParams* p);
    void UseFocalBlur(const FocalBlurParams* p);
    void UseFocalBlurB(const FocalBlurParams* p);
    void UseGlare(const GlareParams* p);
    void UseRemoveAlpha(const RemoveAlphaParams* p);
    void UseOverlay(const OverlayParams* p);
    void UseSSAO(const SSAOParams* p);
    void UseDepth(const DepthParams* p);
    void UseExposure(const ExposureParams* p);
    void UseVolumeCrossSection(const VolumeCrossSectionParams* p);
    void UseVolumeBasic(const VolumeBasicParams* p);
    void UseVolumePhong(const VolumePhongParams* p);
    void UseVolumePhongShadow(const VolumePhongShadowParams* p);
    void UseVolumeScatter(const VolumeScatterParams* p);
    void UseVolumeScatterShadow(const VolumeScatterShadowParams* p);
    void UseVolumeShadowMap(const VolumeShadowMapParams* p);
    void UsePointBasic(const PointBasicParams* p);
    void UsePointBillboard(const PointBillboardParams* p);
    void UsePointBillboardLOD(const PointBillboardLODParams* p);
    void UseSphereGouraud(const SphereParams* p);
    void UseSpherePhong(const SpherePhongParams* p);
    void UseSphereToon(const SphereToonParams* p);
    void UseStreamlineBasic(const StreamlineParams* p);
    void UseStreamlineTriangles(const StreamlineTrianglesParams* p);

    // The shared function texts that the include markers of the stage texts
    // stand for; an empty text leaves its marker's call out.
    struct FunctionTexts {
        wxString mCommonDefinitions, mSpotEffect, mFogEffect, mNormal, mEnsembleDithering, mVolumeNest,
            mShadowMap;
    };

    // Programs by index (the positions are part of the interface).
    const std::vector<ShaderItem_cls>& GetPrograms() const { return mPrograms; }
    ShaderItem_cls& GetProgram(int index) { return mPrograms[static_cast<size_t>(index)]; }
    // The program last made current through this library, 0 for none.
    GLuint GetCurrentProgram() const { return mCurrentProgram; }
    const FunctionTexts& GetFunctionTexts() const { return mFunctionTexts; }
    void SetFunctionTexts(const FunctionTexts& texts) { mFunctionTexts = texts; }
    void SetFog(int mode, const float objColor[3]);
    // Projection terms taken by the last CaptureProjection.
    float GetProjInv11() const { return mProjInv11; }
    float GetProjInv15() const { return mProjInv15; }
    float GetProjMatrix10() const { return mProjMatrix10; }
    float GetProjMatrix14() const { return mProjMatrix14; }

    // Fills the include markers of one record's source texts.
    void FillMarkers(ShaderItem_cls& record) const;

    // A volume program with code injected for one injected state (the key;
    // empty: the program itself). Each distinct state keeps a GL program of
    // its own until ReleaseAll, so objects with different coordinate or mask
    // code neither rebuild each other's program nor draw with it. `inject`
    // edits the working sources of a new variant.
    ShaderItem_cls* VolumeVariant(int index, const wxString& key,
                                  const std::function<void(ShaderItem_cls&)>& inject);
    int VolumeVariantCount() const { return static_cast<int>(mVariants.size()); }
    // Beyond this many variants the one unused longest is released.
    static constexpr size_t kMaxVolumeVariants = 64;
    // While set, the volume binders bind this record instead of their own.
    void SetProgramOverride(ShaderItem_cls* record) { mOverride = record; }
    // The sphere program at `index` without the code that the current pass
    // and the particles leave unused (fog, shadow map, ensemble dithering,
    // image textures, point and spot lights): a software rasterizer runs
    // every branch of a shader, taken or not. Every variant gives the pixels
    // of the full program in that pass.
    ShaderItem_cls& SphereVariant(int index, const SphereParams& p);

private:
    GLuint mCurrentProgram = 0;
    FunctionTexts mFunctionTexts;
    int mFogMode = 0;
    float mFogObjColor[3] = {0.0f, 0.0f, 0.0f};
    float mProjInv11 = 0.0f, mProjInv15 = 0.0f, mProjMatrix10 = 0.0f, mProjMatrix14 = 0.0f;
    std::vector<ShaderItem_cls> mPrograms;
    std::map<std::pair<int, wxString>, std::unique_ptr<ShaderItem_cls>> mVariants;
    // When each variant was last asked for, by a counter of requests.
    std::map<std::pair<int, wxString>, uint64_t> mVariantUse;
    uint64_t mVariantClock = 0;
    ShaderItem_cls* mOverride = nullptr;

    ShaderItem_cls& Pick(int index) { return mOverride ? *mOverride : mPrograms[static_cast<size_t>(index)]; }

    void BindVolumeCommon(ShaderItem_cls& r, const VolumeParams* head, int nestType, const float* nestSize,
                          const float* nestRim, const float* clipMin, const float* clipMax);
    bool BindStreamlineCommon(ShaderItem_cls& r, const StreamlineParams* p);
    void BindFocalBlur(ShaderItem_cls& r, const FocalBlurParams* p);
};

// Ensemble sample i of the frame's sample count, as the dithering uniforms.
void SetEnsembleDitherUniforms(const ShaderItem_cls& record, int sampleIndex);
// The "SM_" uniforms from the shadow-map state of the current pass.
void SetShadowMapUniforms(const ShaderItem_cls& record);
// The two inverse-projection terms that turn a depth value back into an eye
// distance, for perspective and orthographic projections alike.
void InverseProjectionTerms(const double m[16], float& inv11, float& inv15);

// Owned by the program-wide objects.
inline ShaderLibrary* gShaderLibrary = nullptr;
