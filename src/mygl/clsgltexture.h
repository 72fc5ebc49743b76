#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include <wx/string.h>

#include "filter/clsstatedimagesize.h"
#include "mygl/clsgltexturebase.h"

class wxBitmap;
class wxImage;
class wxMemoryDC;

// Sets GL_UNPACK_ALIGNMENT for rows of the given length in texels.
void SetUnpackAlignment(int rowLength);

// The texture object: an image file, a drawing turned into an alpha texture,
// or a one-texel placeholder.
class GLTexture_cls : public GLTextureBase {
public:
    GLTexture_cls();
    ~GLTexture_cls() override;

    // Loads the file unless it is already loaded with the current filters and
    // wrap mode; true when an image was decoded.
    bool LoadImageW(wxString path);
    void UploadImage(const wxImage& image);
    void UploadImage16(const wxImage& high, const wxImage& low);
    // A drawing context on a new bitmap; EndBitmap turns the drawing into the
    // texture (white, with the drawing's red channel as alpha).
    wxMemoryDC* BeginBitmap(int w, int h);
    void EndBitmap();
    // One transparent black texel.
    void MakeBlank();

    // The file last asked for ("NONE" for none), as rewritten when it was
    // found only under the preference's path rewrite.
    const wxString& GetFileName() const { return mFileName; }
    bool IsPathReplaced() const { return mPathReplaced; }
    // The drawing context between BeginBitmap and EndBitmap, else null.
    wxMemoryDC* GetDrawContext() const { return mDrawContext.get(); }

private:
    void BindForUpload();

    std::unique_ptr<wxBitmap> mDrawBitmap;
    std::unique_ptr<wxMemoryDC> mDrawContext;
    wxString mFileName;
    bool mPathReplaced = false;
};

// What one texture may take: the GL limit per side (0 unknown) and the
// texture memory limit in bytes (the "MemoryLimitTexMB=" preference).
struct TextureLimits {
    int64_t maxSide = 0;
    int64_t maxBytes = 0;
};
TextureLimits CurrentTextureLimits();
// Why an image of the size is not loaded, naming the limit; empty when it fits.
wxString CheckTextureSize(const StatedImageSize& size, const TextureLimits& limits);

// Every "ReplacePathFrom=" text in the path replaced by "ReplacePathTo=".
wxString RewriteTexturePath(const wxString& path);
