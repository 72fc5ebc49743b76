/*
 * Turns image files and drawn bitmaps into GL textures. A file load resolves the path, checks the
 * stated size against the GL and memory limits, decodes into two shared images, checks the decoded
 * size again and uploads the rows flipped. The second image, when filled, carries the low bytes of
 * a 16-bit picture. Bitmap textures are drawn between BeginBitmap and EndBitmap, which uploads the
 * result as an alpha mask. Uploading needs the GL context to be current, and the shared images are
 * emptied after each decode so nothing carries over to the next load.
 */
#include "mygl/clsgltexture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include "core/clsapphooks.h"
#include "core/clsfileloader.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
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
    // The level is tested first so no log record is made when messages are off. The line goes
    // through "%s" because a path may itself contain percent signs.
    if (wxLog::IsLevelEnabled(wxLOG_Message, wxLOG_COMPONENT))
        wxLogger(wxLOG_Message, "clsgltexture", __LINE__, "GLTexture_cls::LoadImageW", wxLOG_COMPONENT)
            .Log("%s", line);
}

void ReplaceAll(wxString& path, const wxString& from, const wxString& to) {
    // An empty search text means no replacement is set, and the path stays as it is.
    if (!from.empty()) path.Replace(from, to, true);
}
} // namespace

TextureLimits CurrentTextureLimits() {
    TextureLimits limits;
    // Stays 0 if the query fails, which CheckTextureSize takes as no side limit.
    GLint side = 0;
    ::glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    limits.maxSide = side;
    limits.maxBytes = MemoryAccount::TextureLimitBytes();
    return limits;
}

// Returns an empty string when the image may be loaded, otherwise the reason as a phrase for the
// caller's warning. A limit of 0 switches that test off.
wxString CheckTextureSize(const StatedImageSize& size, const TextureLimits& limits) {
    if (size.width <= 0 || size.height <= 0)
        return wxString::Format("its size %lld x %lld is empty", static_cast<long long>(size.width),
                                static_cast<long long>(size.height));
    if (limits.maxSide > 0 && (size.width > limits.maxSide || size.height > limits.maxSide))
        return wxString::Format("its %lld x %lld pixels exceed the GL limit of %lld pixels per side",
                                static_cast<long long>(size.width), static_cast<long long>(size.height),
                                static_cast<long long>(limits.maxSide));
    // Sides of up to 2^32 and at most 8 bytes a texel: checked before the
    // product, which then fits 64 bits.
    const int64_t perRow = size.width * std::max<int64_t>(size.bytesPerTexel, 1);
    // Dividing instead of multiplying finds an overflow before it happens, and the size is then
    // pinned to INT64_MAX. An ordinary case: 4096 x 4096 at 4 bytes gives 16384 a row and 67108864
    // bytes. The division is sound because an empty height was turned away above.
    const int64_t bytes = perRow > INT64_MAX / size.height ? INT64_MAX : perRow * size.height;
    if (limits.maxBytes > 0 && bytes > limits.maxBytes)
        return wxString::Format("its %lld x %lld pixels need %lld MB, more than the texture memory limit "
                                "of %lld MB (\"MemoryLimitTexMB=\")",
                                static_cast<long long>(size.width), static_cast<long long>(size.height),
                                static_cast<long long>(MemoryAccount::NeededMB(bytes)),
                                static_cast<long long>(MemoryAccount::HeldMB(limits.maxBytes)));
    return wxString();
}

// Applies the replacement whether or not the file exists, unlike LoadImageW, which tries the path
// as given first unless its last load needed the replacement.
wxString RewriteTexturePath(const wxString& path) {
    wxString out = path;
    ReplaceAll(out, AppHooks::PreferenceText("ReplacePathFrom="), AppHooks::PreferenceText("ReplacePathTo="));
    return out;
}

// Picks the largest alignment GL accepts (8, 4, 2 or 1) that divides rowLength. Callers here pass
// the width in pixels: the bytes of a packed row are a multiple of it, so the alignment divides
// them too and GL expects no padding. Width 6 gives 2, width 12 gives 4, width 7 gives 1.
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
    // The device context has the bitmap selected into it, so it goes first.
    mDrawContext.reset();
    mDrawBitmap.reset();
    DeleteTexture();
    SetImageInfo(0, 0, 0);
}

// Returns true only when a new image was decoded. False covers a failure, "NONE" and a path that
// is already loaded, so it does not by itself mean an error.
bool GLTexture_cls::LoadImageW(wxString path) {
    const wxString from = AppHooks::PreferenceText("ReplacePathFrom=");
    const wxString to = AppHooks::PreferenceText("ReplacePathTo=");
    // A load that fell back to the replaced path stored that form in mFileName. Rewriting first
    // lets the comparison below recognise the same texture.
    if (mPathReplaced) ReplaceAll(path, from, to);
    if (path == mFileName && LoadedSettingsCurrent()) return false;
    if (path == "NONE") {
        mFileName = "NONE";
        return false;
    }
    MarkSettingsLoaded();

    // Only regular files are opened: a FIFO or device named as a texture
    // would block the drawing thread for ever.
    bool missing = false;
    std::FILE* file = OpenFileForReading(path, &missing);
    // The replacement is tried only for a missing file; one that exists but cannot be opened is
    // reported under its own path.
    if (file || !missing) {
        mPathReplaced = false;
    } else {
        ReplaceAll(path, from, to);
        mPathReplaced = true;
        file = OpenFileForReading(path);
    }
    if (!file) {
        // The failed name is kept as well, so asking again for the same path returns early while
        // the settings are current, without another try at the disk.
        mFileName = path;
        LogTexture(RecordText::Path(path) + "::Load Failed\n");
        return false;
    }
    AppHooks::PostRequest("PROPERTY_MATERIAL");

    // The size an image states is checked before anything is decoded for it:
    // decoding a picture that cannot be uploaded only stalls the program.
    const TextureLimits limits = CurrentTextureLimits();
    StatedImageSize stated;
    wxString refusal;
    // A file whose header is not understood passes with no refusal here; the check after decoding
    // then catches it.
    if (ReadStatedImageSize(file, stated)) refusal = CheckTextureSize(stated, limits);
    // Reading the header moved the file position, and the decoder has to start at the beginning.
    std::rewind(file);

    wxImage& mainImage = MainImage();
    wxImage& secondImage = SecondImage();
    if (refusal.empty()) {
        const PNGFile_cls& reader = REQUIRE_GLOBAL(gPNGFile);
        if (!reader.ReadPNGFile(file, mainImage, secondImage)) {
            // The other formats are decoded from the file already open, so the
            // path is opened once.
            wxLogNull quiet; // the failure is reported below, with the path
            // The PNG reader has consumed part of the file by now.
            std::rewind(file);
            wxFFile opened(file);
            wxFFileInputStream stream(opened);
            mainImage.LoadFile(stream, wxBITMAP_TYPE_ANY);
            // wxFFile closes its file when destroyed; detaching leaves that to the single fclose
            // below.
            opened.Detach();
        }
        if (mainImage.IsOk()) {
            // Bytes per texel are the channels, doubled when low bytes exist: RGB with a second
            // image is 3 * 2 = 6, RGBA alone is 4.
            StatedImageSize decoded{mainImage.GetWidth(), mainImage.GetHeight(),
                                    (mainImage.HasAlpha() ? 4 : 3) * (secondImage.IsOk() ? 2 : 1)};
            refusal = CheckTextureSize(decoded, limits);
        }
    }
    std::fclose(file);
    if (!refusal.empty()) {
        wxLogWarning("Texture %s is not loaded: %s", RecordText::Path(path), refusal);
        // An emptied image is no longer IsOk, which makes the result false and skips both uploads
        // below.
        mainImage.Destroy();
        secondImage.Destroy();
    }
    const bool result = mainImage.IsOk();
    // An opened file that no reader can decode is a failed load, not a success.
    LogTexture(RecordText::Path(path) + (result ? "::Load Success\n" : "::Load Failed\n"));

    if (secondImage.IsOk()) {
        // Image rows run from the top while GL takes the first row as the bottom, hence the
        // vertical flip.
        UploadImage16(mainImage.Mirror(false), secondImage.Mirror(false));
    } else if (mainImage.IsOk()) {
        // UploadImage looks only at the alpha channel, so a mask is turned into one first.
        if (mainImage.HasMask() && !mainImage.HasAlpha()) mainImage.InitAlpha();
        UploadImage(mainImage.Mirror(false));
    }
    // The images are static and would otherwise hold the decoded pixels until the next load.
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
        // wxImage keeps colour and alpha in separate arrays, while GL_RGBA wants them interleaved.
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
        // With a width divisible by 4, the row of 3 * width bytes is too: width 4 gives 12 bytes,
        // and width 8 gives 24, which fits alignment 8.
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
    // Counts samples, not pixels. One index runs through both images, which is why their sizes
    // have to agree.
    const size_t n = static_cast<size_t>(width) * height * 3;
    std::vector<uint16_t> data(n);
    const unsigned char* h = high.GetData();
    const unsigned char* l = low.GetData();
    // Joins the two bytes of each sample: high 18 and low 52 give 18 * 256 + 52 = 4660.
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint16_t>(h[i] * 256 + l[i]);
    SetUnpackAlignment(width);
    // 16-bit normalised storage keeps every level of the file; sampling reads
    // the same 0..1 values a half-float texture would give, without rounding.
    ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT, data.data());
    ::glBindTexture(GL_TEXTURE_2D, 0);
}

// The returned context belongs to the texture and is valid until EndBitmap or the next
// BeginBitmap. A context left from an earlier call is dropped before the bitmap it draws on is
// replaced.
wxMemoryDC* GLTexture_cls::BeginBitmap(int w, int h) {
    SetImageInfo(w, h, GetBits());
    mDrawContext.reset();
    mDrawBitmap = std::make_unique<wxBitmap>(w, h);
    mDrawContext = std::make_unique<wxMemoryDC>(*mDrawBitmap);
    return mDrawContext.get();
}

// Does nothing without a preceding BeginBitmap. The drawing becomes a mask: luminance is always
// 255 and the red channel serves as alpha, so white strokes on black come out opaque on a
// transparent ground and the colour can be set when drawing.
void GLTexture_cls::EndBitmap() {
    if (!mDrawBitmap) return;
    MakeName();
    // Releases the bitmap from the context so that its finished pixels can be read.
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

// Gives the texture a single transparent black texel, so it can be bound before it has real
// content. The target decides between a 1D and a 2D image.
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
