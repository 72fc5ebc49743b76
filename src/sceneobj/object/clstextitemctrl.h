#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "sceneobj/object/clsfaceon.h"

class GLTexture_cls;
class wxFont;

// One label line of a text.
struct TextItem {
    wxString text;
    int32_t width = 0;
    int32_t height = 0; // 0: nothing to draw
};

// Turns a multi-line text into one texture per line, rendered with a system
// font, and draws each line as a textured quad, optionally facing the camera.
class TextItemCtrl_cls : public FaceOn_cls {
public:
    TextItemCtrl_cls();
    ~TextItemCtrl_cls();
    TextItemCtrl_cls(const TextItemCtrl_cls&) = delete;
    TextItemCtrl_cls& operator=(const TextItemCtrl_cls&) = delete;

    // Rebuilds when the font or the text differs from the last good build.
    void Update(const wxString& fontDesc, const wxString& text);
    void Rebuild(const wxString& fontDesc, const wxString& text);
    bool BuildTextures(const wxFont& font, const wxString& text);
    // Appends the text's lines as items: "//" starts a comment (a line left
    // empty by it is dropped), "|" ends the label and the rest is trimmed.
    // At most kMaxLines items; the rest is dropped with one log record.
    void ParseItems(const wxString& text);
    // Labels of one text: each is a texture of its own, all drawn at one place.
    static constexpr size_t kMaxLines = 256;
    // A label 2*scale high centred on the current origin.
    void DrawItem(float scale, int index, bool faceOn, bool viewScale);
    // Index -1 draws them all.
    void DrawItems(float scale, int index, bool faceOn, bool viewScale);

    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    const TextItem& GetItem(int i) const { return mItems[static_cast<size_t>(i)]; }
    int32_t GetBuildCount() const { return mBuildCount; }

private:
    wxString mCachedText;
    wxString mCachedFont;
    std::vector<std::unique_ptr<GLTexture_cls>> mTextures;
    std::vector<TextItem> mItems;
    int32_t mBuildCount = 0;
    // The last text cut to kMaxLines, reported once.
    wxString mCappedText;
};
