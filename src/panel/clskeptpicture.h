#pragma once
// A list panel's last painted picture, kept together with a description of
// everything it shows (sizes, scroll position, revisions of what the rows
// come from, selection, current time, hover). While the description is the
// same, a paint copies the picture back instead of drawing every row again;
// any difference draws afresh.
#include <cstdint>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

class wxColour;
class wxDC;

class KeptPicture_cls {
public:
    // What a picture shows, as values compared exactly.
    class Key {
    public:
        Key& Add(long long v);
        Key& Add(uint64_t v);
        Key& Add(int v) { return Add(static_cast<long long>(v)); }
        Key& Add(bool v) { return Add(static_cast<long long>(v)); }
        Key& Add(double v); // by its bits: the same value paints the same
        Key& Add(const void* p);
        Key& Add(const wxColour& c);
        bool operator==(const Key& other) const { return mWords == other.mWords; }

    private:
        std::vector<uint64_t> mWords;
    };

    KeptPicture_cls() = default;
    ~KeptPicture_cls();
    KeptPicture_cls(const KeptPicture_cls&) = delete;
    KeptPicture_cls& operator=(const KeptPicture_cls&) = delete;

    // Copies the kept picture onto dc at (0, 0) when it is of this size and
    // was kept under this key; false otherwise.
    bool Reuse(wxDC& dc, const wxSize& size, const Key& key);
    // A DC on a picture of the given size, for the caller to paint whole.
    wxDC& Begin(const wxSize& size);
    // Copies the picture painted since Begin onto dc at (0, 0), and keeps it
    // under key when `keep`; otherwise nothing is kept.
    void End(wxDC& dc, const Key& key, bool keep);
    void Forget() { mValid = false; }

    // Paints served from the kept picture, counted since construction.
    uint64_t ReuseCount() const { return mReuses; }

private:
    wxBitmap mBitmap;
    wxMemoryDC mDC;
    wxSize mSize;
    Key mKey;
    bool mValid = false;
    uint64_t mReuses = 0;
};
