/*
 * Splits a text into label lines, renders each line white on black into its own texture and draws
 * the labels as textured quads. Update compares font and text with the last good build and calls
 * Rebuild on a difference; Rebuild picks the font, empties both lists and lets BuildTextures parse
 * and render. mItems and mTextures run in parallel, so one index names a label and its texture in
 * DrawItem.
 */
#include "sceneobj/object/clstextitemctrl.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "core/clsrequire.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsglextention.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsprimitivemesh.h"

TextItemCtrl_cls::TextItemCtrl_cls() = default;

TextItemCtrl_cls::~TextItemCtrl_cls() = default;

void TextItemCtrl_cls::Update(const wxString& fontDesc, const wxString& text) {
    if (fontDesc != mCachedFont || text != mCachedText) Rebuild(fontDesc, text);
}

void TextItemCtrl_cls::Rebuild(const wxString& fontDesc, const wxString& text) {
    wxFont font = *wxNORMAL_FONT;
    // An empty description, or one wxWidgets cannot turn into a font, leaves the normal font in
    // place.
    if (!fontDesc.empty()) {
        wxFont described;
        if (described.SetNativeFontInfoUserDesc(fontDesc) && described.IsOk()) font = described;
    }
    mTextures.clear();
    mItems.clear();
    // The cache is renewed only by a successful build, so after a failed one the old text and font
    // still differ and the next Update tries again.
    if (BuildTextures(font, text)) {
        mCachedText = text;
        mCachedFont = fontDesc;
    }
}

void TextItemCtrl_cls::ParseItems(const wxString& text) {
    const size_t length = text.length();
    for (size_t start = 0; start < length;) {
        size_t end = text.find('\n', start);
        if (end == wxString::npos) end = length;
        wxString line = text.substr(start, end - start);
        start = end + 1;
        const size_t comment = line.find("//");
        if (comment != wxString::npos) {
            line = line.Left(comment);
            // A line that is a comment from its first character vanishes, but a blank line stays
            // as an empty item. "a", "// b", "" and "c" on four lines give three items: "a", ""
            // and "c".
            if (line.empty()) continue;
        }
        if (mItems.size() >= kMaxLines) {
            // Every label is a texture of its own: a text of many thousand
            // lines would hold gigabytes. Said once per text.
            if (text != mCappedText)
                wxLogWarning("A text of more than %d lines: only the first %d are shown.",
                             static_cast<int>(kMaxLines), static_cast<int>(kMaxLines));
            mCappedText = text;
            return;
        }
        const size_t bar = line.find('|');
        // "Speed  | km/h" becomes "Speed": the bar and what follows go, then the blanks at the
        // right end.
        if (bar != wxString::npos) line = line.Left(bar).Trim(true);
        TextItem item;
        item.text = line;
        mItems.push_back(item);
    }
}

bool TextItemCtrl_cls::BuildTextures(const wxFont& font, const wxString& text) {
    ++mBuildCount;
    // ParseItems appends, so mItems has to be empty here; Rebuild clears it first.
    if (!text.empty()) ParseItems(text);
    mTextures.clear();
    for (size_t i = 0; i < mItems.size(); ++i)
        mTextures.push_back(std::make_unique<GLTexture_cls>());
    wxScreenDC screen;
    screen.SetFont(font);
    for (size_t i = 0; i < mItems.size(); ++i) {
        TextItem& item = mItems[i];
        wxCoord w = 0, h = 0;
        screen.GetMultiLineTextExtent(item.text, &w, &h, nullptr, &font);
        if (w <= 0 || h <= 0) {
            // An empty label keeps its place in both lists with size 0, and DrawItem skips it.
            item.width = 0;
            item.height = 0;
            continue;
        }
        wxMemoryDC* dc = mTextures[i]->BeginBitmap(w, h);
        if (dc) {
            dc->SetBackground(*wxBLACK_BRUSH);
            dc->Clear();
            dc->SetTextForeground(*wxWHITE);
            dc->SetFont(font);
            dc->DrawLabel(item.text, wxRect(0, 0, w, h), wxALIGN_LEFT | wxALIGN_TOP);
        }
        mTextures[i]->EndBitmap();
        item.width = w;
        item.height = h;
    }
    // Without a usable GL context no names are made: try again next time.
    for (size_t i = 1; i < mTextures.size(); ++i)
        if (mTextures[i]->GetName() == mTextures[i - 1]->GetName()) return false;
    return true;
}

void TextItemCtrl_cls::DrawItem(float scale, int index, bool faceOn, bool viewScale) {
    if (index < 0 || index >= static_cast<int>(mTextures.size())) return;
    const GLTexture_cls& texture = *mTextures[static_cast<size_t>(index)];
    glBindTexture(texture.GetTarget(), texture.GetName());
    const TextItem& item = mItems[static_cast<size_t>(index)];
    if (item.height == 0) return;
    const float aspect = static_cast<float>(item.width) / static_cast<float>(item.height);
    // A zero aspect would make the inverse scaling below divide by zero; scale must be nonzero for
    // the same reason.
    if (aspect == 0.0f) return;
    if (faceOn) {
        glPushMatrix();
        CaptureFaceOn();
        ApplyFaceOnMatrix(viewScale);
    }
    glScalef(scale, scale, scale);
    glScalef(aspect, 1, 1);
    REQUIRE_GLOBAL(gQuadMesh).Draw(0, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Without faceOn no matrix was pushed, so the two scalings are undone by their inverses in
    // reverse order.
    glScalef(1 / aspect, 1, 1);
    glScalef(1 / scale, 1 / scale, 1 / scale);
    if (faceOn) glPopMatrix();
}

void TextItemCtrl_cls::DrawItems(float scale, int index, bool faceOn, bool viewScale) {
    if (index != -1) {
        DrawItem(scale, index, faceOn, viewScale);
        return;
    }
    for (int i = 0; i < static_cast<int>(mItems.size()); ++i)
        DrawItem(scale, i, faceOn, viewScale);
}
