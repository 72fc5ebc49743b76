#include "sceneobj/object/clswavefrontmateriallist.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clswavefronttext.h"

void WavefrontMaterialList::LoadMtl(const wxString& objFolder, const wxString& fileName) {
    const wxString path =
        wxFileName(fileName).IsAbsolute() ? fileName : Platform::JoinPath(objFolder, fileName);
    // Texture names in a library are relative to the library itself, which
    // may lie in another folder than the OBJ file.
    // Read each library once: an OBJ that names one library over and over
    // would otherwise hold its materials as many times.
    wxFileName full(path);
    full.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    if (!mLibraries.insert(full.GetFullPath().ToStdWstring()).second) return;
    wxString libFolder = wxFileName(path).GetPath();
    folder = libFolder + wxFILE_SEP_PATH;
    if (!wxFileExists(path)) {
        wxLogWarning("Wavefront: material library not found: %s", RecordText::Path(path));
        return;
    }
    int32_t length = 0;
    std::unique_ptr<char[]> bytes = ReadBinaryFile(path, length);
    if (!bytes || length < 0) {
        wxLogWarning("Wavefront: material library cannot be read: %s", RecordText::Path(path));
        return;
    }
    const char* cursor = bytes.get();
    const char* end = cursor + length;
    int bad = 0;
    std::string_view line;
    while (wavefront::NextLine(cursor, end, line)) {
        std::string_view rest;
        if (wavefront::SplitKeyword(line, rest) != "newmtl") continue;
        items.emplace_back(wavefront::ToWide(rest), libFolder, cursor, end, useEmission, &bad);
        // A section without a name would look like the default material.
        if (items.back().name.empty()) ++bad;
    }
    if (bad > 0)
        wxLogWarning("Wavefront: %d unreadable lines in material library %s", bad, RecordText::Path(path));
}

void WavefrontMaterialList::AddDefault() {
    if (!items.empty()) return;
    const char* none = nullptr;
    items.emplace_back(wxString(), wxString(), none, none, false);
}

void WavefrontMaterialList::Clear() {
    items.clear();
    folder.clear();
    mLibraries.clear();
    mIndex.clear();
    mIndexed = 0;
}

int WavefrontMaterialList::IndexOf(const wxString& name) const {
    if (mIndexed > items.size()) {
        // The list was emptied behind our back: index it anew.
        mIndex.clear();
        mIndexed = 0;
    }
    // emplace keeps the first of equal names.
    for (; mIndexed < items.size(); ++mIndexed)
        mIndex.emplace(items[mIndexed].name.ToStdWstring(), static_cast<int>(mIndexed));
    const auto it = mIndex.find(name.ToStdWstring());
    return it == mIndex.end() ? -1 : it->second;
}
