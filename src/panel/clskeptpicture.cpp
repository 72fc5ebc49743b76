/*
 * Paints into an off-screen bitmap and copies it to the target, so an unchanged picture can be
 * copied again. A paint builds a Key and tries Reuse; if that fails it draws on the DC from Begin
 * and finishes with End. Key words carry no type, so values must be added in the same order each
 * time.
 */
#include "panel/clskeptpicture.h"

#include <algorithm>
#include <cstring>

#include <wx/colour.h>
#include <wx/dc.h>

KeptPicture_cls::Key& KeptPicture_cls::Key::Add(long long v) {
    mWords.push_back(static_cast<uint64_t>(v));
    return *this;
}

KeptPicture_cls::Key& KeptPicture_cls::Key::Add(uint64_t v) {
    mWords.push_back(v);
    return *this;
}

KeptPicture_cls::Key& KeptPicture_cls::Key::Add(double v) {
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof v, "a double is 64 bits");
    std::memcpy(&bits, &v, sizeof bits);
    mWords.push_back(bits);
    return *this;
}

KeptPicture_cls::Key& KeptPicture_cls::Key::Add(const void* p) {
    mWords.push_back(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)));
    return *this;
}

KeptPicture_cls::Key& KeptPicture_cls::Key::Add(const wxColour& c) {
    // All 64 bits set cannot equal a 32-bit RGBA value, so an invalid colour stays distinct from
    // every valid one.
    mWords.push_back(c.IsOk() ? static_cast<uint64_t>(c.GetRGBA()) : ~uint64_t{0});
    return *this;
}

KeptPicture_cls::~KeptPicture_cls() {
    if (mDC.IsOk()) mDC.SelectObject(wxNullBitmap);
}

bool KeptPicture_cls::Reuse(wxDC& dc, const wxSize& size, const Key& key) {
    if (!mValid || size != mSize || !(key == mKey)) return false;
    dc.Blit(0, 0, size.x, size.y, &mDC, 0, 0);
    ++mReuses;
    return true;
}

wxDC& KeptPicture_cls::Begin(const wxSize& size) {
    // Dropped first, so a painting that never reaches End is not reused. A bitmap needs at least
    // one pixel per side, while mSize keeps the requested size.
    mValid = false;
    const wxSize side(std::max(size.x, 1), std::max(size.y, 1));
    if (!mBitmap.IsOk() || mBitmap.GetSize() != side) {
        mDC.SelectObject(wxNullBitmap);
        mBitmap.Create(side.x, side.y);
        mDC.SelectObject(mBitmap);
    }
    mSize = size;
    return mDC;
}

void KeptPicture_cls::End(wxDC& dc, const Key& key, bool keep) {
    dc.Blit(0, 0, mSize.x, mSize.y, &mDC, 0, 0);
    mKey = key;
    mValid = keep;
}
