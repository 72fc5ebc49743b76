/*
 * Supplies the helpers for saving images: pixel memory, area-averaged resampling, a check of the
 * output folder and logging under a shared lock.
 */
#include "filter/clsimagesavejob.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include <wx/log.h>
#include <wx/filename.h>

#include "platform/clsplatform.h"

namespace {
// malloc-compatible memory (the image library frees what it adopts); from
// one huge page up it is aligned and advised so that it faults in by huge
// pages.
void* AllocateFrameMemory(uint64_t count, uint64_t size) {
    if (count == 0 || size == 0) return nullptr;
    // Tested by division because the product itself could wrap around. Callers get null here, for
    // a zero count and when memory runs out.
    if (count > std::numeric_limits<size_t>::max() / size) return nullptr;
    constexpr size_t kHuge = size_t{2} << 20;
    const size_t bytes = static_cast<size_t>(count * size);
    if (bytes < kHuge || bytes > std::numeric_limits<size_t>::max() - kHuge) return std::malloc(bytes);
    // Rounded up to a multiple of the alignment, as aligned_alloc expects: 3 MiB becomes 4 MiB.
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = std::aligned_alloc(kHuge, rounded);
    if (p) Platform::AdviseHugePages(p, rounded);
    return p;
}
} // namespace

PixelBuffer AllocatePixels(uint64_t count, uint64_t size) {
    return PixelBuffer(static_cast<unsigned char*>(AllocateFrameMemory(count, size)));
}

FloatPixels AllocateFloatPixels(uint64_t count) {
    return FloatPixels(static_cast<float*>(AllocateFrameMemory(count, sizeof(float))));
}

SourceWindow WindowOfPixel(int32_t j, int32_t i, int32_t sw, int32_t sh, int32_t w, int32_t h) {
    // The output is the centred part of a square of its longer side, and the source is stretched
    // over that square. For a 4 by 2 output of an 8 by 8 source, row 0 covers source rows 2 to 4
    // and row 1 covers 4 to 6, so the top and bottom quarters are cut off.
    const double m = std::max(w, h);
    SourceWindow win;
    win.x0 = (j + (m - w) / 2.0) / m * sw;
    win.x1 = win.x0 + sw / m;
    win.y0 = (i + (m - h) / 2.0) / m * sh;
    win.y1 = win.y0 + sh / m;
    return win;
}

void ResampleBytes(const unsigned char* src, int32_t sw, int32_t sh, int channels, unsigned char* out,
                   int32_t w, int32_t h) {
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            const SourceWindow win = WindowOfPixel(j, i, sw, sh, w, h);
            // Widened before multiplying so that the offset of a large image does not overflow 32
            // bits.
            unsigned char* o = out + (static_cast<int64_t>(i) * w + j) * channels;
            for (int c = 0; c < channels; ++c)
                o[c] = static_cast<unsigned char>(AreaAverage(src, sw, sh, channels, c, win));
        }
}

bool OutputFolderExists(const wxString& path) {
    const wxFileName name(path);
    wxString folder = name.GetPath(wxPATH_GET_VOLUME);
    // A bare file name has no folder part and is checked against the current directory.
    if (folder.empty()) folder = ".";
    Platform::FileFacts facts;
    if (Platform::InspectPath(std::string(folder.utf8_str()), facts) != 0) return false;
    return facts.exists && !facts.regular;
}

std::mutex& SaveThreadLibraryLock() {
    static std::mutex lock;
    return lock;
}

void LogSaveError(const wxString& text) {
    // The mutex is not recursive, so a caller already holding it must release it before logging
    // here.
    const std::lock_guard<std::mutex> hold(SaveThreadLibraryLock());
    wxLogError("%s", text);
}
