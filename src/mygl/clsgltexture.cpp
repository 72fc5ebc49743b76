#include "mygl/clsgltexture.h"

#include <cstdio>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>

#include "core/clsapphooks.h"
#include "filter/clspngfile.h"

namespace {
// Decoding buffers shared by every texture load (main thread only).
wxImage& MainImage() {
    static wxImage image;
    return image;
}
wxImage& SecondImage() {
    static wxImage image;
    return image;
}

void LogTexture(const wxString& line) {
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
        wxLogger(wxLOG_Message, "clsgltexture", __LINE__, "GLTexture_cls::LoadImageW", wxLOG_COMPONENT)
            .Log("%s", line);
}

void ReplaceAll(wxString& path, const wxString& from, const wxString& to) {
    if (!from.empty()) path.Replace(from, to, true);
}
} // namespace

wxString RewriteTexturePath(const wxString& path) {
    wxString out = path;
    ReplaceAll(out, AppHooks::PreferenceText("ReplacePathFrom="), AppHooks::PreferenceText("ReplacePathTo="));
    return out;
}

void SetUnpackAlignment(int rowLength) {
    GLint a = 2;
    if (rowLength % 8 == 0)
        a = 8;
    else if (rowLength % 4 == 0)
        a = 4;
    else if (rowLength % 2 != 0)
        a = 1;
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, a);
}

GLTexture_cls::GLTexture_cls() = default;

GLTexture_cls::~GLTexture_cls() {
    mDrawContext.reset();
    mDrawBitmap.reset();
    DeleteTexture();
    SetImageInfo(0, 0, 0);
}

bool GLTexture_cls::LoadImageW(wxString path) {
    const wxString from = AppHooks::PreferenceText("ReplacePathFrom=");
    const wxString to = AppHooks::PreferenceText("ReplacePathTo=");
    if (mPathReplaced) ReplaceAll(path, from, to);
    if (path == mFileName && LoadedSettingsCurrent()) return false;
    if (path == "NONE") {
        mFileName = "NONE";
        return false;
    }
    MarkSettingsLoaded();

    std::FILE* file = std::fopen(path.fn_str(), "rb");
    if (file) {
        mPathReplaced = false;
    } else {
        ReplaceAll(path, from, to);
        mPathReplaced = true;
        file = std::fopen(path.fn_str(), "rb");
    }
    if (!file) {
        mFileName = path;
        LogTexture(path + "::Load Failed\n");
        return false;
    }
    AppHooks::PostRequest("PROPERTY_MATERIAL");

    wxImage& mainImage = MainImage();
    wxImage& secondImage = SecondImage();
    PNGFile_cls localReader;
    const PNGFile_cls& reader = gPNGFile ? *gPNGFile : localReader;
    if (!reader.ReadPNGFile(file, mainImage, secondImage)) {
        wxLogNull quiet; // the failure is reported below, with the path
        mainImage.LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    std::fclose(file);
    const bool result = mainImage.IsOk();
    // An opened file that no reader can decode is a failed load, not a success.
    LogTexture(path + (result ? "::Load Success\n" : "::Load Failed\n"));

    if (secondImage.IsOk()) {
        UploadImage16(mainImage.Mirror(false), secondImage.Mirror(false));
    } else if (mainImage.IsOk()) {
        if (mainImage.HasMask() && !mainImage.HasAlpha()) mainImage.InitAlpha();
        UploadImage(mainImage.Mirror(false));
    }
    mainImage.Destroy();
    secondImage.Destroy();
    mFileName = path;
    return result;
}

// The texture object, made on first use, bound with its wrap and filters.
void GLTexture_cls::BindForUpload() {
    ::glBindTexture(GL_TEXTURE_2D, MakeName());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GetWrap());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GetWrap());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GetMagFilter());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GetMinFilter());
}

void GLTexture_cls::UploadImage(const wxImage& image) {
    BindForUpload();
    const int width = image.GetWidth(), height = image.GetHeight();
    SetImageInfo(width, height, 8);
    const unsigned char* rgb = image.GetData();
    const size_t pixels = static_cast<size_t>(width) * height;
    if (image.HasAlpha()) {
        const unsigned char* alpha = image.GetAlpha();
        std::vector<unsigned char> rgba(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            rgba[i * 4] = rgb[i * 3];
            rgba[i * 4 + 1] = rgb[i * 3 + 1];
            rgba[i * 4 + 2] = rgb[i * 3 + 2];
            rgba[i * 4 + 3] = alpha[i];
        }
        ::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else if (width % 4 == 0) {
        SetUnpackAlignment(width);
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    } else {
        // The image's rows are packed already; alignment 1 reads them as they are.
        ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
    ::glBindTexture(GL_TEXTURE_2D, 0);
}

void GLTexture_cls::UploadImage16(const wxImage& high, const wxImage& low) {
    BindForUpload();
    const int width = high.GetWidth(), height = high.GetHeight();
    SetImageInfo(width, height, 16);
    if (high.HasAlpha()) return;
    if (low.GetWidth() != width || low.GetHeight() != height) return;
    const size_t n = static_cast<size_t>(width) * height * 3;
    std::vector<uint16_t> data(n);
    const unsigned char* h = high.GetData();
    const unsigned char* l = low.GetData();
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint16_t>(h[i] * 256 + l[i]);
    SetUnpackAlignment(width);
    // 16-bit normalised storage keeps every level of the file; sampling reads
    // the same 0..1 values a half-float texture would give, without rounding.
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT, data.data());
    ::glBindTexture(GL_TEXTURE_2D, 0);
}

wxMemoryDC* GLTexture_cls::BeginBitmap(int w, int h) {
    SetImageInfo(w, h, GetBits());
    mDrawContext.reset();
    mDrawBitmap = std::make_unique<wxBitmap>(w, h);
    mDrawContext = std::make_unique<wxMemoryDC>(*mDrawBitmap);
    return mDrawContext.get();
}

void GLTexture_cls::EndBitmap() {
    if (!mDrawBitmap) return;
    MakeName();
    if (mDrawContext) mDrawContext->SelectObject(wxNullBitmap);
    wxImage image = mDrawBitmap->ConvertToImage().Mirror(false);
    const int w = image.GetWidth(), h = image.GetHeight();
    const unsigned char* rgb = image.GetData();
    std::vector<unsigned char> la(static_cast<size_t>(w) * h * 2);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        la[i * 2] = 255;
        la[i * 2 + 1] = rgb[i * 3];
    }
    ::glBindTexture(GL_TEXTURE_2D, GetName());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GetWrap());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GetWrap());
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GetWidth(), GetHeight(), 0, GL_LUMINANCE_ALPHA,
                   GL_UNSIGNED_BYTE, la.data());
    mDrawContext.reset();
    mDrawBitmap.reset();
}

void GLTexture_cls::MakeBlank() {
    const GLenum target = GetTarget();
    ::glBindTexture(target, MakeName());
    ::glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ::glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const unsigned char texel[4] = {0, 0, 0, 0};
    if (target == GL_TEXTURE_1D)
        ::glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    else
        ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    SetImageInfo(1, 1, 8);
}
