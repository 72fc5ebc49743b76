// The volume box's draw: the guide, the export that replaces drawing while
// it runs, the slicing axes from the view, the volume programs and the
// blended slices.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsmemoryaccount.h"
#include "core/clsmatrix44d.h"
#include "core/clsrequire.h"
#include "core/clsusermessage.h"
#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "modifier/clssequenceremap.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumemask.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglextention.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsshadowmapctrl.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/dataviewer/clsvolumeslices.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

// The line of "VolumeBasic" that becomes a define for "Original".
constexpr const char* kStraightAlphaTag = "//##VOLUME_STRAIGHT_ALPHA##";

bool RenderingShadowMaps() {
    return gShadowMapCtrl && gShadowMapCtrl->rendering != 0;
}

// The trim range in 0 ... 1 box coordinates: every trimming entry that is on
// narrows it to its ranges at the current time, in list order.
void TrimRange(SceneObj_cls& object, double t, float lo[3], float hi[3]) {
    static const char* const kGroups[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int i = 0; i < object.GetAttributeCount(); ++i) {
        Attribute_cls* a = object.GetAttributeAt(i);
        if (EnabledVolumeRole(*a) != VolumeRole::Trim) continue;
        for (int k = 0; k < 3; ++k)
            if (ParamGroup* g = a->FindParamGroup(kGroups[k])) {
                std::vector<double> v = g->Evaluate(t, true);
                v.resize(2, 0.0);
                lo[k] = static_cast<float>(v[0]);
                hi[k] = static_cast<float>(v[1]);
            }
    }
}

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

template <class P>
void FillHead(P& p, float interval, int subQuality, float length, int blend, int nestType,
              const float sizes[3], const float rims[3], const float lo[3], const float hi[3]) {
    p.intervalGlobal = interval;
    p.blend = blend;
    p.subQuality = subQuality;
    p.scaleZdash = length;
    p.nestType = nestType;
    for (int i = 0; i < 3; ++i) {
        p.nestSize[i] = sizes[i];
        p.nestRim[i] = rims[i];
        p.clipBoxMin[i] = lo[i];
        p.clipBoxMax[i] = hi[i];
    }
}

// The code a coordinate entry puts into a program, which also tells its
// program apart from those of other states.
wxString CoordCode(VolumeCoord_cls& coord) {
    return coord.InjectShaderCode(wxString(kVolumeCoordBeginTag) + "\n" + kVolumeCoordEndTag);
}

void PutCoordCode(VolumeCoord_cls& coord, ShaderItem_cls& record) {
    coord.StoreState(record.mCoordState);
    record.mWorkFragmentSource = coord.InjectShaderCode(record.mWorkFragmentSource);
}

template <class P> void FillLit(P& p, Material_cls& m, int lightCount) {
    float shininess = 0.0f;
    m.GetColours(p.ambient, p.diffuse, p.specular, shininess);
    p.shininess = shininess;
    p.lightNumber = lightCount;
}

} // namespace

void VolumeBox_cls::DrawOwn(const DrawPass& pass, int lightArg, bool showData) {
    // An inner volume is prepared in its own slot too: that slot may come
    // before its host's (farther away, or at the same place and listed
    // first), and the drawn flag it leaves makes the host's preparation of
    // its nested volumes skip the reload and the rebuild for this draw.
    if (showData) PrepareDraw(pass.sampleIndex, pass.compositePass, true);
    // It is seen only through the programs of its outer one, but its export
    // writes its own data all the same: the export playback waits for it.
    if (mThroughOther) {
        if (showData && mRunning) ExportInsteadOfDraw();
        return;
    }
    Draw(showData, pass.guide, lightArg, pass.sampleIndex, pass.selection);
}

void VolumeBox_cls::ExportInsteadOfDraw() {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    VolumeSnap_cls* snap = GetCurrentSnap();
    const int frame = time.GetCurrentSubFrameIndex();
    if (IsNewExportFrame(frame) && snap && CheckExportFolder()) {
        const wxString fileName = ExportFileName(frame);
        if (CheckFileFree(fileName)) {
            const VolumeExporter& source =
                mExportType.GetInt() == 1 ? static_cast<const VolumeExporter&>(*mCurrent) : *snap;
            const VolumeExporter::ExportResult result =
                source.Export(fileName, static_cast<int32_t>(mExportFileType.GetInt()));
            // A frame that could not be written ends the run: the output
            // would otherwise have a hole the user learns about too late.
            if (result == VolumeExporter::Export_WriteFailed || result == VolumeExporter::Export_Refused ||
                result == VolumeExporter::Export_Exists)
                StopOnWriteFailure(fileName);
        }
    }
    // Output playback advances only once this is set, written or not.
    time.mExportStepDone = true;
}

void VolumeBox_cls::Draw(bool drawData, bool guide, int lightCount, int sample, int selection) {
    if (guide) DrawDataBoxOutline(selection);
    if (!drawData) return;
    if (mRunning) {
        ExportInsteadOfDraw();
        return;
    }
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    Matrix44d_cls modelview;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
    std::vector<double> s = FindParamGroup("Scale", "")->Evaluate(t, true);
    s.resize(3, 1.0);
    Matrix44d_cls inv;
    // A box scaled to nothing on an axis has no inverse view: only its
    // guide is drawn.
    if (!AllFinite(modelview.m, 16) || !AllFinite(s.data(), 3) || s[0] == 0.0 || s[1] == 0.0 || s[2] == 0.0 ||
        !InvertMatrix(modelview, inv) || !AllFinite(inv.m, 16))
        return;
    const double* I = inv.m;
    const double sx = s[0] * s[0], sy = s[1] * s[1], sz = s[2] * s[2];
    const double axes[10] = {0,         -I[8] * sx, -I[9] * sy, -I[10] * sz, I[4] * sx,
                             I[5] * sy, I[6] * sz,  I[0] * sx,  I[1] * sy,   I[2] * sz};
    const double length = std::sqrt(axes[1] * axes[1] + axes[2] * axes[2] + axes[3] * axes[3]);
    if (!AllFinite(axes, 10) || !std::isfinite(length)) return;

    Material_cls& linked = *mMaterial->GetLinkedMaterial("VolumeBox_cls");
    const float alpha = linked.GetAlpha();
    float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    TrimRange(*this, t, lo, hi);
    const int samples = std::max(1, REQUIRE_GLOBAL(gEnsembleCtrl).GetSampleCount());
    const float offset = static_cast<float>(sample) / samples - 0.5f + 0.5f / samples;
    int count = static_cast<int>(mQuality.GetInt());
    if (mEnsembleMod.GetInt() != 0) count = std::max(4, count / samples);
    const float interval =
        mSlices->Build(axes, length, count, lo, hi, offset, static_cast<int>(mThinOutType.GetInt()),
                       static_cast<int>(mThinOutFactor.GetInt()), mThinOutCrit.GetDouble());
    const int kind = RenderingShadowMaps() ? Shader_ShadowMap : static_cast<int>(mShader.GetInt());

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDepthMask(mMaterial->mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
    // A sample without opacity adds nothing to the colour under any blend
    // function (the slices' colour is premultiplied or weighted by alpha),
    // but it would still write depth and hide what is drawn behind the box
    // later. Shadow maps keep every sample, as their programs decide.
    if (!RenderingShadowMaps()) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    glPushMatrix();
    float sizes[3] = {0, 0, 0}, rims[3] = {0, 0, 0};
    if (BindVolumeTextures(linked, sizes, rims)) {
        const int nestType = GetNestedVolumeMode();
        const bool programBound = UseVolumeShader(kind, linked, lightCount, lo, hi, alpha, interval,
                                                  static_cast<float>(length), sizes, rims, nestType, sample);
        // Without voxels (a refused or empty step) the fixed-function path
        // has no texture to colour the slices with: none are drawn.
        const bool slices = programBound || PrepareFixedFunction();
        glScaled(2, 2, 2);
        LoadTextureMatrix();
        glEnable(GL_BLEND);
        // "Original" keeps its straight-alpha blending when a program draws
        // its nested volumes.
        if (programBound && kind != Shader_Original) {
            mMaterial->mOption.SetBlendFunc();
        } else if (glBlendFuncSeparate) {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (slices) mSlices->Draw(count, alpha);
        if (programBound && gShaderLibrary && gShaderLibrary->GetCurrentProgram() != 0)
            REQUIRE_GLOBAL(gShaderLibrary).Unbind();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glScaled(0.5, 0.5, 0.5);
        glDisable(GL_TEXTURE_3D);
    }
    glPopMatrix();
    glPopAttrib();
    glActiveTexture(GL_TEXTURE0);
    // The worker this frame's preparation started is done before the next.
    WaitForPrepareNext();
    GLCheckError_cls::CheckGLError("VolumeBox::End");
}

bool VolumeBox_cls::UseVolumeShader(int kind, Material_cls& linked, int lightCount, const float lo[3],
                                    const float hi[3], float alpha, float interval, float length,
                                    const float sizes[3], const float rims[3], int nestType, int sample) {
    // "Original" draws without a program unless nested volumes are to be
    // seen: the fixed-function path samples one texture only.
    const bool originalNest = kind == Shader_Original && sizes[0] > 0.0f;
    if ((kind == Shader_Original && !originalNest) || !gShaderLibrary) return false;
    ShaderLibrary& library = *gShaderLibrary;
    const int blend = static_cast<int>(mMaterial->mOption.mBlendType.GetInt());
    const int subQuality = static_cast<int>(mSubQuality.GetInt());
    const int discard0 = static_cast<int>(mDiscard0.GetInt());
    const int trim = linked.mVolumeTrim.GetInt() != 0 ? 1 : 0;
    const bool selfShadow = mSelfShadow.GetInt() != 0;
    const int shadowQuality = static_cast<int>(mShaderQuality.GetInt());
    const float shadowFactor = static_cast<float>(mShadowFactor.GetDouble());
    ShaderItem_cls* record = originalNest ? OriginalNestProgram(nestType) : PrepareProgram(kind, selfShadow);
    if (!record) return false;
    library.SetProgramOverride(record);
    // Every program takes the same head; the lit ones add the light set, the self-shadowed ones
    // their shadow settings.
    const auto head = [&](auto& p) {
        FillHead(p, interval, subQuality, length, blend, nestType, sizes, rims, lo, hi);
        p.forceDiscard0 = discard0;
        p.trim = trim;
    };
    const auto lit = [&](auto& p) {
        head(p);
        FillLit(p, linked, lightCount);
    };
    const auto shadowed = [&](auto& p) {
        lit(p);
        p.shadowQuality = shadowQuality;
        p.shadowFactor = shadowFactor;
        p.alpha = alpha;
    };
    switch (kind) {
    case Shader_Original: {
        // As the fixed-function path: no empty-voxel discard, and the slices
        // are already cut to the trim range.
        VolumeBasicParams p{};
        head(p);
        p.forceDiscard0 = 0;
        p.trim = 0;
        library.UseVolumeBasic(&p);
        break;
    }
    case Shader_Basic: {
        VolumeBasicParams p{};
        head(p);
        library.UseVolumeBasic(&p);
        break;
    }
    case Shader_Phong:
        if (selfShadow) {
            VolumePhongShadowParams p{};
            shadowed(p);
            p.delta = static_cast<float>(mShaderDelta.GetDouble());
            library.UseVolumePhongShadow(&p);
        } else {
            VolumePhongParams p{};
            lit(p);
            p.delta = static_cast<float>(mShaderDelta.GetDouble());
            library.UseVolumePhong(&p);
        }
        break;
    case Shader_Scatter:
        if (selfShadow) {
            VolumeScatterShadowParams p{};
            shadowed(p);
            p.scatterFactor = static_cast<float>(mShaderFactor.GetDouble());
            library.UseVolumeScatterShadow(&p);
        } else {
            VolumeScatterParams p{};
            lit(p);
            p.scatterFactor = static_cast<float>(mShaderFactor.GetDouble());
            library.UseVolumeScatter(&p);
        }
        break;
    default: {
        VolumeShadowMapParams p{};
        head(p);
        p.ensembleSample = sample;
        library.UseVolumeShadowMap(&p);
        break;
    }
    }
    library.SetProgramOverride(nullptr);
    TellIfProgramFailed(*record);
    return library.GetCurrentProgram() != 0 && library.GetCurrentProgram() == record->mProgram;
}

void VolumeBox_cls::TellIfProgramFailed(ShaderItem_cls& record) const {
    if (!record.mAttempted || record.mBuilt || record.mFailureTold) return;
    record.mFailureTold = true;
    const bool custom = GetVolumeCoord() || GetVolumeMask();
    const wxString text = wxString::Format(
        custom ? _("\"%s\": the shader program %s with the object's custom code does not build, and the "
                   "volume is drawn without it: %s")
               : _("\"%s\": the shader program %s does not build, and the volume is drawn without it: %s"),
        GetName(), record.mName, record.mFirstError);
    wxLogError("%s", text);
    UserMessage::Tell(UserMessage::Kind::Error, _("Shader code"), text);
}

ShaderItem_cls* VolumeBox_cls::PrepareProgram(int kind, bool selfShadow) {
    if (!gShaderLibrary) return nullptr;
    const char* name = "VolumeShadowMap";
    switch (kind) {
    case Shader_Basic:
        name = "VolumeBasic";
        break;
    case Shader_Phong:
        name = selfShadow ? "VolumePhongShadow" : "VolumePhong";
        break;
    case Shader_Scatter:
        name = selfShadow ? "VolumeScatterShadow" : "VolumeScatter";
        break;
    case kCrossSectionProgram:
        name = "VolumeCrossSection";
        break;
    default:
        break;
    }
    return InjectedProgram(REQUIRE_GLOBAL(gShaderLibrary).IndexOf(name));
}

ShaderItem_cls* VolumeBox_cls::OriginalNestProgram(int nestType) const {
    if (!gShaderLibrary) return nullptr;
    // The unlit program with straight alpha. "Original" applies no
    // coordinate or mask code to its own voxels; a nest that follows the
    // spherical coordinates still needs them to find its place, as in the
    // other programs, so that code goes in for the nest alone.
    auto* coord = nestType == kNestSpherical ? dynamic_cast<VolumeCoord_cls*>(GetVolumeCoord()) : nullptr;
    wxString key = "//original";
    if (coord) key << "\n" << CoordCode(*coord);
    return REQUIRE_GLOBAL(gShaderLibrary)
        .VolumeVariant(gShaderLibrary->IndexOf("VolumeBasic"), key, [coord](ShaderItem_cls& record) {
            record.mWorkFragmentSource.Replace(kStraightAlphaTag, "#define GSTRAIGHTALPHA 1");
            if (coord) PutCoordCode(*coord, record);
        });
}

ShaderItem_cls* VolumeBox_cls::InjectedProgram(int programIndex) const {
    if (!gShaderLibrary) return nullptr;
    auto* coord = dynamic_cast<VolumeCoord_cls*>(GetVolumeCoord());
    auto* mask = dynamic_cast<VolumeMask_cls*>(GetVolumeMask());
    if (!coord && !mask)
        return REQUIRE_GLOBAL(gShaderLibrary).VolumeVariant(programIndex, wxString(), nullptr);
    // The program is known by the code the entries put into it: objects with
    // the same code share one, and a changed value (an animated radius, an
    // edited range) finds or builds its own instead of rebuilding another
    // object's.
    wxString key;
    if (coord) key << CoordCode(*coord);
    key << "\n//mask\n";
    if (mask) key << mask->InjectShaderCode(wxString(kVolumeMaskBeginTag) + "\n" + kVolumeMaskEndTag);
    return REQUIRE_GLOBAL(gShaderLibrary)
        .VolumeVariant(programIndex, key, [coord, mask](ShaderItem_cls& record) {
            if (coord) PutCoordCode(*coord, record);
            if (mask) {
                mask->StoreState(record.mMaskState);
                record.mWorkFragmentSource = mask->InjectShaderCode(record.mWorkFragmentSource);
            }
        });
}

bool VolumeBox_cls::PrepareFixedFunction() {
    const VolumeForRender_cls& record = *mCurrent;
    // Unit 0 holds the colour curve's 1-D texture, bound just now.
    GLint curveTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_1D, &curveTexture);
    wxString curveKey = wxString::Format("%d", curveTexture);
    if (ColorCurve_cls* curve = GetColorCurve(0)) curveKey << curve->GetTextureSignature();
    const bool stale = mClassified == 0 || mClassifiedRecord != &record ||
                       mClassifiedChange != record.GetChangeCounter() || mClassifiedCurve != curveKey;
    bool refused = false;
    if (stale && record.HasVoxels()) {
        const size_t n = static_cast<size_t>(record.VoxelCount());
        // The coloured voxels and the texture made of them are charged like
        // the voxels: four bytes a voxel each, the texture's until it goes.
        const int64_t bytes = static_cast<int64_t>(n) * 4;
        MemoryAccount::Charge pixels;
        mClassifiedCharge.Reset();
        refused = !(pixels.Add(bytes) || (MakeRoomToShow(bytes) && pixels.Add(bytes))) ||
                  !(mClassifiedCharge.Add(bytes) || (MakeRoomToShow(bytes) && mClassifiedCharge.Add(bytes)));
        if (refused) {
            DeleteClassified();
            TellNoRoom(NoRoom_Texture, "the coloured texture of \"Original\"", 2 * bytes);
            // Nothing of a step that cannot be shown is kept.
            GiveBackVoxels();
        } else {
            RoomFound(NoRoom_Texture);
            std::vector<unsigned char> curve(1025 * 4, 0);
            glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, curve.data());
            const int width = curveTexture == static_cast<GLint>(mDefaultRamp) ? 256 : 1025;
            unsigned char table[256][4];
            for (int v = 0; v < 256; ++v) {
                const int i = std::min(width - 1, static_cast<int>(v / 255.0 * width));
                for (int c = 0; c < 4; ++c)
                    table[v][c] = curve[static_cast<size_t>(4 * i + c)];
            }
            std::vector<unsigned char> rgba;
            try {
                rgba.resize(n * 4);
            } catch (const std::bad_alloc&) {
                wxLogWarning("Volume \"%s\": no memory for the coloured texture of \"Original\".", GetName());
                return false;
            }
            for (size_t i = 0; i < n; ++i) {
                const int v = record.data16 ? record.data16[i] >> 8 : record.data8[i];
                std::copy(table[v], table[v] + 4, &rgba[4 * i]);
            }
            if (mClassified == 0) {
                GLuint id = 0;
                glGenTextures(1, &id);
                mClassified = id;
            }
            glBindTexture(GL_TEXTURE_3D, mClassified);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, record.nx, record.ny, record.nz, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba.data());
            mClassifiedRecord = &record;
            mClassifiedChange = record.GetChangeCounter();
            mClassifiedCurve = curveKey;
        }
    }
    // Every enabled unit would modulate the slices: the volume's own unit
    // and those of nested volumes, which this path cannot show.
    for (int unit = 1; unit <= kMaxTextureLevel; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_3D);
    }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_1D);
    if (!record.HasVoxels() || refused) return false;
    glEnable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, mClassified);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLint filter = mMaterial->GetLinkedMaterial("VolumeBox_cls")->mTexture.mTexFilter.GetInt() == 1
                             ? GL_LINEAR
                             : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, filter);
    for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_3D, axis, GL_CLAMP_TO_EDGE);
    return true;
}
