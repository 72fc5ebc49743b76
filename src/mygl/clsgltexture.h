#pragma once
#include <wx/string.h>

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
    GLTexture_cls() = default;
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

    wxBitmap* drawBitmap = nullptr;
    wxMemoryDC* drawContext = nullptr;
    wxString fileName;
    bool pathReplaced = false;

private:
    void BindForUpload();
};

// Every "ReplacePathFrom=" text in the path replaced by "ReplacePathTo=".
wxString RewriteTexturePath(const wxString& path);
