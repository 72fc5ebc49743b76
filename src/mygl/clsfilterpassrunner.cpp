// The frame's filter passes: render targets and GL programs, so this part of
// the filter list sits with the GL layer.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <wx/log.h>

#include "core/clsrequire.h"
#include "filter/clsfilterbase.h"
#include "filter/clsfilterctrl.h"
#include "filter/clslegend.h"
#include "mygl/clsfilterpassrunner.h"
#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsgltexture.h"
#include "mygl/clslegendimage.h"
#include "mygl/clstexturecache.h"
#include "mygl/clsviewstate.h"
#include "param/clstimectrl.h"

namespace {

// The work targets of the two stereo eyes, kept while copies are asked for.
struct WorkTargets : FilterCtrl::FrameCache {
    // Slot 1 belongs to eye 1 and slot 0 to any other eye value. A slot stays null until
    // RenderFilters has to make a copy for that eye.
    std::unique_ptr<GLFrameBuffer> slot[2];
};

} // namespace

// The comparison is exact and case-sensitive. RenderFilters gives its own work targets the name
// mpCFBOforNavigatorLayer.
bool FilterPassRunner::IsReservedTargetName(const wxString& name) {
    return name == "mpCFBORenderOut" || name == "mpCFBOforNavigatorLayer" || name == "mpCStereoBuffer0" ||
           name == "mpCStereoBuffer1";
}

GLFrameBuffer* FilterPassRunner::GetWorkTarget(const FilterCtrl& filters, int slot) {
    const auto* work = dynamic_cast<const WorkTargets*>(filters.GetFrameCache());
    // An empty cache or one of another type also gives null here. The cache keeps ownership, so
    // the pointer is dead once RenderFilters clears the cache in a call without copy.
    return work && (slot == 0 || slot == 1) ? work->slot[slot].get() : nullptr;
}

namespace {

bool HasGL43() {
    // Contexts older than 3.0 do not know these queries and leave the zeros in place, so they
    // count as too old. glCopyImageSubData is core from 4.3 on.
    GLint major = 0, minor = 0;
    ::glGetIntegerv(GL_MAJOR_VERSION, &major);
    ::glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 4 || (major == 4 && minor >= 3);
}

// A float copy of the depth target's depth texture, or null when it has none.
std::unique_ptr<GLTexture_cls> MakeDepthCopy(GLFrameBuffer* depthTarget) {
    GLTextureBase* depth = depthTarget ? depthTarget->GetDepthTexture() : nullptr;
    if (!depth || depth->GetName() == 0) return nullptr;
    // glGetTexImage writes the whole texture level, so the size must match the texture; the
    // requested size is used only where the texture records none.
    const int w = depth->GetWidth() > 0 ? depth->GetWidth() : depthTarget->GetRequestedWidth();
    const int h = depth->GetHeight() > 0 ? depth->GetHeight() : depthTarget->GetRequestedHeight();
    if (w <= 0 || h <= 0) return nullptr;
    auto copy = std::make_unique<GLTexture_cls>();
    // Nearest filtering keeps the depths of a near and a far pixel from being mixed at an edge.
    copy->SetFilters(GL_NEAREST, GL_NEAREST);
    copy->SetWrap(GL_CLAMP_TO_EDGE);
    // The depths pass through main memory, about 8.3 MB for 1920 x 1080, and the read waits for
    // the GPU to finish drawing them.
    std::vector<float> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    ::glBindTexture(GL_TEXTURE_2D, depth->GetName());
    ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ::glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, pixels.data());
    ::glBindTexture(GL_TEXTURE_2D, 0);
    copy->SetDepthImage(pixels.data(), w, h);
    return copy;
}

void BindPassProgram(ShaderLibrary& shaders, const FilterPass& p) {
    switch (p.program) {
    case FilterProgram::None:
        // No program is bound, so the quad is drawn with the image as it stands.
        break;
    case FilterProgram::Exposure: {
        // The parameter structs are filled by position here and in the cases below, so the order
        // of the values must follow the order of the struct's members.
        const ExposureParams e{p.levelMin, p.levelMax, p.gamma, p.hueOffset, p.saturation};
        shaders.UseExposure(&e);
        break;
    }
    case FilterProgram::Blur: {
        const BlurParams b{p.type, p.kernel, p.quality, p.width, p.gamma};
        shaders.UseBlur(&b);
        break;
    }
    case FilterProgram::RemoveAlpha: {
        const RemoveAlphaParams r{p.extremeAlpha, p.convert, p.backgroundTile};
        shaders.UseRemoveAlpha(&r);
        break;
    }
    case FilterProgram::FocalBlur:
    case FilterProgram::FocalBlurB: {
        // Both focal blur programs take the same parameters and differ only in which one is bound.
        const FocalBlurParams f{p.quality, p.focalDistance, p.widthBase, p.gamma};
        if (p.program == FilterProgram::FocalBlur)
            shaders.UseFocalBlur(&f);
        else
            shaders.UseFocalBlurB(&f);
        break;
    }
    case FilterProgram::Depth: {
        const DepthParams d{p.depthMax};
        shaders.UseDepth(&d);
        break;
    }
    case FilterProgram::Overlay: {
        const OverlayParams o{p.texAlpha, p.texXScale, p.texYScale};
        shaders.UseOverlay(&o);
        break;
    }
    case FilterProgram::Glare: {
        const GlareParams g{p.type, p.quality, p.rayNum, p.width, p.offset, p.crit, p.enhance, p.fade};
        shaders.UseGlare(&g);
        break;
    }
    case FilterProgram::SSAO: {
        const SSAOParams a{
            p.quality, p.type, p.factor, p.radius, {p.baseColor[0], p.baseColor[1], p.baseColor[2]}};
        shaders.UseSSAO(&a);
        break;
    }
    }
}

// Binds the file of an overlay pass on unit 1 and sets the pass's scales by
// the image's aspect; with no file the image adds nothing.
void BindOverlayFile(FilterPass& p, const float* frame) {
    // Stays 1 without a file or a usable image size, so the divisions by it below are defined.
    float aspect = 1.0f;
    glActiveTexture(GL_TEXTURE1);
    if (p.imageFile != "None") {
        TextureCache& textures = REQUIRE_GLOBAL(gTextureCache);
        // Unit 1 is active at this point, so the file's texture lands there and leaves unit 0
        // alone.
        const int index = textures.Bind(p.imageFile);
        const GLTexture_cls* t = textures.Get(index);
        if (t && t->GetWidth() > 0 && t->GetHeight() > 0)
            aspect = static_cast<float>(t->GetWidth()) / static_cast<float>(t->GetHeight());
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        ::glBindTexture(GL_TEXTURE_2D, 0);
        p.texAlpha = 0.0f;
    }
    glActiveTexture(GL_TEXTURE0);
    // An x of -1 marks a missing frame, and z is the divisor below, so it must not be 0.
    const bool perspective = frame && frame[0] != -1.0f && frame[2] != 0.0f;
    const float sx = perspective ? frame[0] / frame[2] : 1.0f;
    p.texXScale = sx;
    // With a frame of (0.8, 0.45, 1) and an image twice as wide as high, the x scale is 0.8. A fit
    // of 0 then gives a y scale of 0.8 / 2 = 0.4, any other fit the frame's own 0.45.
    if (p.fit == 0)
        p.texYScale = perspective ? sx / aspect : 1.0f;
    else
        p.texYScale = perspective ? frame[1] / frame[2] : 1.0f / aspect;
}

// The frame a legend is laid into: the camera's frame, or without one the
// centred part of the square image that is shown; x = -1 for all of it.
void LegendFrame(const float* frame, float shownAspect, float out[3]) {
    const bool camera = frame && frame[0] != -1.0f && frame[2] != 0.0f;
    if (camera) {
        out[0] = frame[0], out[1] = frame[1], out[2] = frame[2];
    } else if (shownAspect > 0.0f && std::isfinite(shownAspect)) {
        // A shown aspect of 1.6 gives (1, 0.625, 1) and one of 0.5 gives (0.5, 1, 1). The
        // condition above keeps out zero, negative, infinite and NaN values.
        out[0] = std::min(1.0f, shownAspect), out[1] = std::min(1.0f, 1.0f / shownAspect), out[2] = 1.0f;
    } else {
        out[0] = out[1] = -1.0f, out[2] = frame ? frame[2] : 0.0f;
    }
}

// Draws `image` over the whole new target: a w x w quad centred vertically.
void DrawPassQuad(GLTextureBase& image, int w, int h) {
    // For 1920 x 1080 the quad is 1920 x 1920 at y = -420, so 420 rows fall outside the target at
    // the top and at the bottom.
    image.DrawQuad(w, h, w, w, 0, -((w - h) / 2), false, 0.0f, 0.0f, GL_DECAL);
}

FilterPassRunner::CameraFocusReader gCameraFocusReader = nullptr;

} // namespace

// While no reader is set, RenderFilters leaves the focal values of FilterFrame at their initial
// state.
void FilterPassRunner::SetCameraFocusReader(CameraFocusReader reader) {
    gCameraFocusReader = reader;
}

bool FilterPassRunner::HasCameraFocusReader() {
    return gCameraFocusReader != nullptr;
}

// Runs the passes of the valid filters one after another, each reading the image the last one
// made. Ownership of the result depends on the path: an image made by a pass is new and belongs to
// the caller, while the source, or the work target returned for copy, stays with its owner.
// Comparing the result with source and GetWorkTarget tells these apart. A null source gives null.
GLFrameBuffer* FilterPassRunner::RenderFilters(FilterCtrl& filters, GLFrameBuffer* source,
                                               const float* frustumInfo, const ViewState& view,
                                               Camera_cls* camera, GLFrameBuffer* depthTarget, bool copy,
                                               int eye, float shownAspect) {
    if (!source) return nullptr;
    FilterFrame frame;
    // Read once, so that all passes of the frame see the same time.
    const double now = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    frame.time = static_cast<float>(now);
    if (camera && gCameraFocusReader)
        gCameraFocusReader(camera, view, now, frame.focalDistance, frame.focalSize);
    const std::vector<FilterBase_cls*> valid = filters.GetValidFilters();

    const int w = source->GetRequestedWidth();
    const int h = source->GetRequestedHeight();
    GLTargetSlot* canvas = source->GetCanvas();
    ShaderLibrary* shaders = gShaderLibrary;
    // Read back once before the loop and shared by all passes; when it is null, passes that ask
    // for depth go on without it.
    std::unique_ptr<GLTexture_cls> depthCopy = MakeDepthCopy(depthTarget);

    GLFrameBuffer* current = source;
    std::unique_ptr<GLFrameBuffer> owned; // the current image when a pass made it
    for (FilterBase_cls* filter : valid) {
        const int passes = filter->GetPassCount();
        for (int k = 0; k < passes; ++k) {
            // Each pass gets a fresh target, because a texture cannot be read reliably while it is
            // being drawn into.
            auto target = std::make_unique<GLFrameBuffer>(w, h, canvas, "");
            target->SetRequestedSize(w, h);
            bool made = false;
            {
                wxLogNull quiet; // one record for the filter below, not one per target
                made = target->MakeFBO(true, false);
            }
            if (!made) {
                // The frame goes on with the image as it stands.
                wxLogWarning("The filter \"%s\" was skipped: its render target could not be made.",
                             filter->GetName());
                // Leaves only the pass loop: the next filter still runs, on the image of the last
                // pass that succeeded.
                break;
            }
            FilterPass pass = filter->DescribePass(k, frame);
            // The second image of an overlay pass, drawn before the pass's target is begun.
            GLFrameBuffer* second = nullptr;
            if (pass.image == FilterPassImage::Legend) {
                float legendFrame[3];
                LegendFrame(frustumInfo, shownAspect, legendFrame);
                // The cast is unchecked, so only a Legend_cls filter may describe a pass with a
                // Legend image.
                second = LegendImage::Draw(static_cast<Legend_cls&>(*filter), w, h, canvas, legendFrame, now);
                // The legend image covers the frame's part of the picture.
                if (legendFrame[0] != -1.0f) {
                    // The divisor is not 0 here: LegendFrame can leave z at 0 only together with
                    // an x of -1.
                    pass.texXScale = legendFrame[0] / legendFrame[2];
                    pass.texYScale = legendFrame[1] / legendFrame[2];
                }
            }
            // Without its legend image the pass hands the current image on with no program.
            if (pass.image == FilterPassImage::Legend && !second) pass.program = FilterProgram::None;
            target->Begin(true);
            // With clamping off, values above 1 can survive from one pass to the next.
            if (FramebuffersSupported) {
                glClampColor(GL_CLAMP_READ_COLOR, GL_FALSE);
                glClampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
                glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
            }
            // Without a depth copy, a pass that wants depth as its image gets the current image
            // instead.
            GLTextureBase* drawn = current;
            if (depthCopy && pass.depth == FilterDepthUse::AsImage) {
                drawn = depthCopy.get();
            } else if (depthCopy && pass.depth == FilterDepthUse::SecondUnit) {
                glActiveTexture(GL_TEXTURE1);
                ::glBindTexture(GL_TEXTURE_2D, depthCopy->GetName());
                glActiveTexture(GL_TEXTURE0);
            }
            // Depth, legend image and overlay file share unit 1, and the one bound last wins, so a
            // pass can use only one of them.
            if (second) {
                glActiveTexture(GL_TEXTURE1);
                ::glBindTexture(GL_TEXTURE_2D, second->GetName());
                glActiveTexture(GL_TEXTURE0);
            }
            const bool fileBound = pass.image == FilterPassImage::File;
            // Comes before BindPassProgram because it changes the scales and alpha that the
            // program is given.
            if (fileBound) BindOverlayFile(pass, frustumInfo);
            if (shaders) BindPassProgram(*shaders, pass);
            DrawPassQuad(*drawn, w, h);
            if (shaders && shaders->GetCurrentProgram() != 0) shaders->Unbind();
            // Unit 1 is cleared so that the texture does not stay bound for later drawing.
            if (pass.depth == FilterDepthUse::SecondUnit || second || fileBound) {
                glActiveTexture(GL_TEXTURE1);
                ::glBindTexture(GL_TEXTURE_2D, 0);
                glActiveTexture(GL_TEXTURE0);
            }
            target->End();
            // Frees the previous pass's target, which is possible only now that the draw has read
            // it.
            owned = std::move(target);
            current = owned.get();
        }
    }
    depthCopy.reset();

    // Gives up ownership to the caller. The cached work targets are neither used nor changed on
    // this path.
    if (owned) return owned.release();
    std::unique_ptr<FilterCtrl::FrameCache>& cache = filters.GetFrameCache();
    if (!copy) {
        // Frees the work targets of both eyes, since no copy is wanted.
        cache.reset();
        return source;
    }
    // The cast also fails for an empty cache or one of another type; both are replaced.
    auto* targets = dynamic_cast<WorkTargets*>(cache.get());
    if (!targets) {
        cache = std::make_unique<WorkTargets>();
        targets = static_cast<WorkTargets*>(cache.get());
    }
    std::unique_ptr<GLFrameBuffer>& slotTarget = targets->slot[eye == 1 ? 1 : 0];
    if (!slotTarget) slotTarget = std::make_unique<GLFrameBuffer>(w, h, canvas, "mpCFBOforNavigatorLayer");
    GLFrameBuffer& work = *slotTarget;
    // The target may be left from an earlier frame of another size, so the size is set before each
    // MakeFBO.
    work.SetRequestedSize(w, h);
    // Only copied into, and drawn flat where the copy cannot be made.
    work.SetColourOnly(true);
    // The caller still gets an image, but it is the source itself and not a copy.
    if (!work.MakeFBO(true, false)) return source;
    // Copies the texels directly, without a draw; this needs both textures to exist.
    if (HasGL43() && source->GetName() != 0 && work.GetName() != 0) {
        glCopyImageSubData(source->GetName(), GL_TEXTURE_2D, 0, 0, 0, 0, work.GetName(), GL_TEXTURE_2D, 0, 0,
                           0, 0, w, h, 1);
    } else {
        // Blending is off so that the source's colour and alpha replace the cleared content
        // instead of mixing with it.
        work.Begin(true);
        ::glDisable(GL_BLEND);
        source->DrawQuad(w, h, w, h, 0, 0, true, 0.0f, 0.0f, GL_REPLACE);
        work.End();
    }
    return &work;
}
