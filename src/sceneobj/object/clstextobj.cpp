/*
 * Draws a text object, either typed text or the content of a file, through the label textures of
 * its TextItemCtrl_cls base. Both draw entries lead to Draw, which asks ChooseText for the current
 * string, lets Update rebuild the labels if it changed, sets up material and blending, and draws
 * each label at the key-framed scale. File content is cached by path, so drawing does not read the
 * file again while the path stays the same.
 */
#include "sceneobj/object/clstextobj.h"

#include <cstring>
#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "core/clschoicevalues.h"
#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clstextprop.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

TextObj_cls::TextObj_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    AddItem(&mXRay, "XRay=", "0", kRefresh);
    AddItem(&mDepthTest, "DepthTest=", "1", kRefresh);
    mDrawPriority = 1;
    mClassName = "TextObj_cls";
    auto material = std::make_unique<Material_cls>(name, "TextObj_cls");
    InitCommonSettings(name);
    mTextProp = AttachAttribute(std::make_unique<TextProp_cls>(GetName(), "TextProp_cls"));
    mMaterial = AttachAttribute(std::move(material));
    SetPropertyPaths();
}

TextObj_cls::~TextObj_cls() {
    ClearItems();
}

Attribute_cls* TextObj_cls::GetMaterial() {
    return mMaterial;
}

void TextObj_cls::WriteClassBlock(wxString& out) {
    WriteObjectWrittenAttributes(*this, out);
}

bool TextObj_cls::ChooseText(wxString& text) {
    if (mTextProp->mExternal.GetInt() == 0) {
        text = mTextProp->mText.mValue;
        return true;
    }
    const wxString path = mTextProp->mPath.mValue;
    // Only the path is compared, so a file edited on disk keeps showing its old content. An empty
    // path matches the initial empty cache and yields an empty text.
    if (path == mCachedPath) {
        text = mCachedFileText;
        return true;
    }
    // A file refused for its size or for a zero byte is not opened again on the next draw, which
    // also keeps the warning from repeating.
    if (path == mRefusedPath) return false;
    wxFileName name(path);
    if (name.FileExists() && name.GetSize() > wxULongLong(kMaxFileBytes)) {
        mRefusedPath = path;
        wxLogWarning("%s is too large to show as a text (above %llu bytes).", RecordText::Path(path),
                     static_cast<unsigned long long>(kMaxFileBytes));
        return false;
    }
    std::unique_ptr<char[]> bytes;
    uint64_t length = 0;
    // A failed load is not remembered, so the next draw makes another attempt.
    if (!LoadTextBuffer(bytes, path, length, TextLoadLimits{kMaxFileBytes, kMaxFileBytes})) return false;
    // The loader counts the terminating zero it appends.
    if (length > 0) --length;
    // A zero byte within the counted length marks the file as binary.
    if (std::memchr(bytes.get(), 0, static_cast<size_t>(length))) {
        mRefusedPath = path;
        wxLogWarning("%s is not a text file; the text object shows nothing.", RecordText::Path(path));
        return false;
    }
    wxString raw(bytes.get(), wxConvLibc, static_cast<size_t>(length));
    // wxString comes out empty when the bytes do not fit the C library's encoding; the bytes are
    // then tried as UTF-8.
    if (raw.empty() && length > 0) raw = wxString::FromUTF8(bytes.get(), static_cast<size_t>(length));
    raw.Replace("\r", "");
    // The lines of a file make one label.
    raw.Replace("\n", "");
    mCachedPath = path;
    mCachedFileText = raw;
    text = raw;
    return true;
}

void TextObj_cls::Draw(int lightCount, int sampleIndex) {
    if (sampleIndex == 0 && mDrawn == 0) mMaterial->mTexture.SyncTexturePath();
    // This return comes before the attribute pushes; from there on the code runs through to the
    // matching pops, also when there is no text to show.
    if (REQUIRE_GLOBAL(gShadowVolumeCtrl).volumePass == 1) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    wxString text;
    if (ChooseText(text)) {
        Update(mTextProp->mFontDesc.mValue, text);
        if (GetItemCount() > 0) {
            Material_cls& m = *mMaterial;
            m.UseShader(lightCount, sampleIndex, true);
            if (mDepthTest.GetInt() != 0) glEnable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            m.mOption.SetBlendFunc();
            glDepthMask(m.mOption.mDepthMask.GetInt() != 0 ? GL_TRUE : GL_FALSE);
            m.ApplyGLMaterial();
            glEnable(GL_TEXTURE_2D);
            m.mTexture.BindTexture(0);
            glEnable(GL_LIGHTING);
            const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
            std::vector<double> scale;
            if (ParamGroup* group = mTextProp->FindParamGroup("Scale")) scale = group->Evaluate(t, true);
            // A missing "Scale" group or an empty result becomes 0, which draws nothing and keeps
            // a zero scale away from DrawItem, where it would be a divisor.
            scale.resize(1, 0.0);
            const float s = static_cast<float>(scale[0]);
            if (s != 0.0f) {
                // Labels carry their own texture; the material's one is the
                // unit's default binding for programs that sample it.
                for (int i = 0; i < GetItemCount(); ++i)
                    DrawItem(s, i, mTextProp->mTracking.GetInt() != 0, false);
            }
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
            // Unbinding is needed only when a shader type other than the classic one is set and a
            // program is in fact current.
            if (m.mShaderType.GetInt() != ObjectShader_Classic && gShaderLibrary &&
                REQUIRE_GLOBAL(gShaderLibrary).GetCurrentProgram() != 0)
                REQUIRE_GLOBAL(gShaderLibrary).Unbind();
        }
    }
    glPopClientAttrib();
    glPopAttrib();
}

void TextObj_cls::DrawOwn(const DrawPass& pass, int lightArg, bool) {
    DrawOwnXRay(pass, lightArg);
}

void TextObj_cls::DrawOwnXRay(const DrawPass& pass, int lightArg) {
    Draw(lightArg, pass.sampleIndex);
}

std::unique_ptr<SceneObj_cls> TextObj_cls::Create(ParentObj_cls* parent, const wxString&,
                                                  const wxString& name) {
    return std::make_unique<TextObj_cls>(parent, name);
}
