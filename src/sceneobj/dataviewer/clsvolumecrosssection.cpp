/*
 * Paints a surface with the values of a volume box by sending the surface's own positions through
 * a texture matrix that ends in the volume's texture space. Draw looks up the linked volume, lets
 * it prepare itself and its shader program, binds its textures, and only then builds the matrix
 * and calls back for the shape. The result says whether the link was good, not whether anything
 * was drawn.
 */
#include "sceneobj/dataviewer/clsvolumecrosssection.h"

#include <algorithm>

#include <wx/log.h>

#include "core/clsmatrix44d.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "mygl/clsglextention.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsmaterial.h"

bool VolumeCrossSection::Draw(SceneObj_cls& surface, Material_cls& m, int sample, int composite,
                              const std::function<void()>& afterTexMatrix,
                              const std::function<void()>& drawShape, wxString& lastMissing) {
    const wxString link = m.mLinkedVolume.GetValue();
    SceneObj_cls* found = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(link);
    auto* volume = dynamic_cast<VolumeBox_cls*>(found);
    if (!volume) {
        // Once per link text: the outline the caller draws says it every frame.
        if (lastMissing != link) {
            lastMissing = link;
            wxLogWarning(
                "\"%s\" shows a cross section of \"%s\", which is no volume box; only its outline is "
                "drawn.",
                surface.GetName(), link);
        }
        return false;
    }
    // Forgetting the text lets the same link be logged again if it breaks later.
    lastMissing.clear();
    volume->PrepareDraw(sample, composite, true);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    Matrix44d_cls inverse;
    // A volume scaled to nothing on an axis has no texture space to map into.
    if (!InvertMatrix(volume->GetWorldMatrix(t), inverse)) return true;
    const Matrix44d_cls world = surface.GetWorldMatrix(t);
    ShaderItem_cls* program = volume->PrepareProgram(VolumeBox_cls::kCrossSectionProgram, false);
    ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
    if (!program) return true;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    float sizes[3] = {0, 0, 0}, rims[3] = {0, 0, 0};
    Material_cls& volumeMaterial = *volume->GetSurfaceMaterial().GetLinkedMaterial("VolumeBox_cls");
    if (volume->BindVolumeTextures(volumeMaterial, sizes, rims)) {
        VolumeCrossSectionParams p{};
        p.ignoreAlpha = m.mOption.mIgnoreAlphaForCR.GetInt() != 0 ? 1 : 0;
        p.nestType = volume->GetNestedVolumeMode();
        for (int i = 0; i < 3; ++i) {
            p.nestSize[i] = sizes[i];
            p.nestRim[i] = rims[i];
            p.clipBoxMin[i] = 0.0f;
            p.clipBoxMax[i] = 1.0f;
        }
        library.SetProgramOverride(program);
        library.UseVolumeCrossSection(&p);
        library.SetProgramOverride(nullptr);
        volume->TellIfProgramFailed(*program);
        // Two handles of 0 would compare equal although no program is bound, so 0 is ruled out
        // first.
        if (library.GetCurrentProgram() != 0 && library.GetCurrentProgram() == program->mProgram) {
            volume->LoadTextureMatrix();
            glMatrixMode(GL_TEXTURE);
            // The matrix multiplied last acts first: a position goes to the world, into the
            // volume's own space, then has 1 added and is halved. So -1, 0 and 1 become 0, 0.5 and
            // 1 before whatever LoadTextureMatrix has put there acts.
            glScaled(0.5, 0.5, 0.5);
            glTranslated(1, 1, 1);
            glMultMatrixd(inverse.m);
            glMultMatrixd(world.m);
            if (afterTexMatrix) afterTexMatrix();
            glMatrixMode(GL_MODELVIEW);
            glEnable(GL_BLEND);
            // The separate alpha factors add up coverage: 0.5 over 0.5 gives 0.75, where the plain
            // call gives 0.5.
            if (glBlendFuncSeparate)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(m.mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
            if (m.mOption.mCullBack.GetInt() != 0) {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            const float a = m.GetAlpha();
            // An alpha above 1 brightens the colour instead: 2.5 gives colour 2.5 with alpha 1,
            // while 0.4 gives colour 1 with alpha 0.4.
            glColor4f(std::max(a, 1.0f), std::max(a, 1.0f), std::max(a, 1.0f), std::min(a, 1.0f));
            drawShape();
        }
        library.Unbind();
        // glPopAttrib brings back no matrix contents, so the texture matrix is reset by hand.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_TEXTURE_3D);
    }
    glPopMatrix();
    glPopAttrib();
    // These follow the pop because it would otherwise undo them.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    return true;
}
