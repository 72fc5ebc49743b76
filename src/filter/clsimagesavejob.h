#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <wx/string.h>

// Pixel buffers of a save job come from malloc, so that the GUI library's
// image can adopt them and release them with free.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<unsigned char, MallocFree>;

// Float pixels of an EXR save, from the same allocator.
using FloatPixels = std::unique_ptr<float[], MallocFree>;

// malloc of count x size bytes with an overflow check; null on failure.
// Frame-sized buffers are advised for huge pages: the main thread fills a
// fresh one in a handful of page faults instead of one per 4 KiB, which is
// what stalled the first save of an output run.
PixelBuffer AllocatePixels(uint64_t count, uint64_t size);
FloatPixels AllocateFloatPixels(uint64_t count);

// Float pixels that a finished EXR save hands back to its slot, so that the
// next read-back writes into memory that is already mapped instead of
// paying for fresh pages on the main thread.
struct FloatSpare {
    FloatPixels data;
    uint64_t count = 0;
};

// The source colour buffer of a finished 8-bit or 16-bit save, handed back
// to its slot for the same reason.
struct PixelSpare {
    PixelBuffer data;
    uint64_t bytes = 0;
};

// What a save thread shares with the ring that started it: its slot's done
// flag (set with release once the file is finished or has failed), the
// ring's running total of save-thread time and, for EXR saves, the slot's
// spare (written only before done is set).
struct SaveSlotLink {
    std::atomic<unsigned char>* done = nullptr;
    std::atomic<int64_t>* writeNanos = nullptr;
    FloatSpare* spare = nullptr;
    // Counts the files a save thread wrote completely.
    std::atomic<int64_t>* written = nullptr;
    // Where an 8-bit or 16-bit save leaves its source colour buffer.
    PixelSpare* pixelSpare = nullptr;
};

// The source window of output pixel (column j, row i): the centred part of
// the source with the output's aspect ratio, scaled to the output size.
struct SourceWindow {
    double x0, y0, x1, y1;
};
SourceWindow WindowOfPixel(int32_t j, int32_t i, int32_t sw, int32_t sh, int32_t w, int32_t h);

// Overlap-weighted mean of one channel over a window of an interleaved
// image of sw x sh pixels with `channels` values per pixel.
template <class T>
double AreaAverage(const T* src, int32_t sw, int32_t sh, int channels, int channel, SourceWindow win) {
    if (win.x1 >= sw) win.x1 = sw - 0.001;
    if (win.y1 >= sh) win.y1 = sh - 0.001;
    double sum = 0.0, total = 0.0;
    for (int32_t r = static_cast<int32_t>(win.y0); r <= win.y1; ++r) {
        double wr = win.y0 > r ? 1.0 - (win.y0 - r) : 1.0;
        if (win.y1 - r < 1.0) wr -= (r + 1) - win.y1;
        for (int32_t c = static_cast<int32_t>(win.x0); c <= win.x1; ++c) {
            double wc = win.x0 > c ? 1.0 - (win.x0 - c) : 1.0;
            if (win.x1 - c < 1.0) wc -= (c + 1) - win.x1;
            const double w = wr * wc;
            sum += static_cast<double>(src[(static_cast<int64_t>(r) * sw + c) * channels + channel]) * w;
            total += w;
        }
    }
    return total > 0.0 ? sum / total : 0.0;
}

// Resamples an interleaved 8-bit image to w x h (rows in the source order).
void ResampleBytes(const unsigned char* src, int32_t sw, int32_t sh, int channels, unsigned char* out,
                   int32_t w, int32_t h);

// True when the folder part of the path (volume included; the working folder
// for a bare name) exists. Paths are UTF-8.
bool OutputFolderExists(const wxString& path);

// The GUI library's image, file and log code is shared program-wide and not
// made for concurrent use: save threads hold this lock around every call
// into it, and resample and encode their own formats in parallel.
std::mutex& SaveThreadLibraryLock();
// Logs an error from a save thread under that lock.
void LogSaveError(const wxString& text);
