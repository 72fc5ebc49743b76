#pragma once
#include <map>
#include <vector>

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/string.h>

// One named icon: a cell of a PNG strip under Resource/ICONS/.
struct ArtEntry {
    wxString id;
    wxString file;
    int x = -1, y = -1;
    int width = -1, height = -1; // (-1, -1): the whole image
};

// Serves every "wxART_..." icon of the program, cut from the strips and
// resized by area averaging when another size is asked for.
class MyArtProvider : public wxArtProvider {
public:
    explicit MyArtProvider(const wxString& baseDir);
    ~MyArtProvider() override;

    const std::vector<ArtEntry>& GetEntries() const { return mEntries; }
    const ArtEntry* FindEntry(const wxString& id) const;
    int GetFrameIconSize() const { return mFrameIconSize; }
    const wxString& GetBaseDir() const { return mBaseDir; }

    // Builds the provider and puts it on top of the library's provider stack,
    // once per run; later calls keep the one already installed.
    static MyArtProvider* Install(const wxString& baseDir);
    static MyArtProvider* GetInstalled();

protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;

private:
    void Register(const wxString& file, const wxString& id, int x, int y, int w, int h);
    std::vector<ArtEntry> mEntries;
    // Decoded strips by file name, filled as icons are first asked for.
    std::map<wxString, wxImage> mStrips;
    wxString mBaseDir;
    int mFrameIconSize = -1;
};

// Turns an image's mask into an alpha channel (0 on the mask colour).
void ConvertMaskToAlpha(wxImage& image);
// Box-filter resize that keeps the source's full width and scales rows about
// the vertical centre by the ratio of the aspects; rows outside the source are
// black (transparent where there is alpha). The source gets its mask
// converted to alpha first.
wxImage AreaAverageResize(wxImage& source, const wxSize& size);
