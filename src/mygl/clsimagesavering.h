#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "filter/clsimagesavejob.h"
#include "simdata/clsvolumeexporter.h"

class GLFrameBuffer;
class ThreadHDRISave_cls;
class ThreadImageSaveBase_cls;

// The ring of four save slots through which every image file is written:
// the main thread reads the pixels back (or copies them) and hands them to a
// detached save thread; at most four saves run at once, and a fifth request
// waits for the oldest. Main thread only; the one location shared with a
// save thread is its slot's done flag (release on the thread, acquire here).
class ImageSaveRing {
public:
    static constexpr int kSlots = 4;

    ImageSaveRing();
    // Waits for every running save, so no frame is lost and no thread writes
    // into a ring that is gone.
    ~ImageSaveRing();
    ImageSaveRing(const ImageSaveRing&) = delete;
    ImageSaveRing& operator=(const ImageSaveRing&) = delete;

    // One rendered frame: EXR when the extension is "exr" or "EXR", else an
    // 8-bit image by the extension. False, with a log record, when the folder
    // does not exist or the pixels could not be held.
    bool SaveFrame(GLFrameBuffer& target, int32_t width, int32_t height, const wxString& path,
                   bool withAlpha);
    // One render target as half-float EXR; the folder is not tested.
    bool SaveEXR(GLFrameBuffer& target, int32_t width, int32_t height, const wxString& path, bool withAlpha);
    // A stereo pair (both of the left target's size) as one line-interleaved image.
    bool SaveStereoScanline(GLFrameBuffer* pair[2], int32_t width, int32_t height, const wxString& path);
    // 8-bit or 16-bit RGB pixels from memory, rows bottom-up, saved at their
    // own size; the caller's buffer may be freed when the call returns.
    bool SaveRGB8(const unsigned char* pixels, int32_t width, int32_t height, const wxString& path);
    bool SaveRGB16(const uint16_t* pixels, int32_t width, int32_t height, const wxString& path);
    // Float pixels (channels interleaved, rows bottom-up) as half-float EXR.
    bool SaveFloatPixels(FloatPixels pixels, int32_t sourceWidth, int32_t sourceHeight, int32_t width,
                         int32_t height, const wxString& path, int32_t channels);

    // Room for `count` floats of a read-back for the next EXR save: the
    // memory of a finished EXR save when one is large enough, else fresh
    // memory. Null when it cannot be had.
    FloatPixels TakeFloatPixels(uint64_t count);
    // The same for `bytes` bytes of an 8-bit or 16-bit save's colour buffer.
    PixelBuffer TakePixels(uint64_t bytes);

    // Maps, on a side thread, the memory that the next save of a frame read
    // from a source of this size fills on the main thread. A fresh
    // frame-sized buffer costs the main thread thousands of page faults
    // when it is first written, which stalled the first saves of an output
    // run; called as such a frame starts to render, the faults are paid
    // while it renders. Does nothing when kept memory fits or a preparation
    // runs. The path and alpha pick the kind of save as SaveFrame does.
    void PrepareFrame(int32_t sourceWidth, int32_t sourceHeight, const wxString& path, bool withAlpha);
    // The same for `bytes` of an 8-bit or 16-bit save's colour buffer (and
    // `readBackBytes` of the RGBA read-back of a save with alpha).
    void PreparePixels(uint64_t bytes, uint64_t readBackBytes = 0);
    // The same for `count` floats of an EXR read-back.
    void PrepareFloatPixels(uint64_t count);
    // Pixel buffers the main thread had to allocate because neither kept
    // nor prepared memory fitted.
    int64_t GetFreshAllocations() const { return freshAllocations; }
    // Seconds the finished preparations have spent mapping memory.
    double GetPreparationSeconds() const { return static_cast<double>(preparedNanos) * 1e-9; }

    // Waits until no save runs.
    void WaitAll();
    // True when the folder part of the path exists.
    static bool FolderExists(const wxString& path);

    int32_t GetPosition() const { return position; }
    bool IsBusy(int slot) const { return busy[slot] != 0; }
    // Seconds the save threads have spent on their work so far.
    double GetTotalWriteSeconds() const;
    // Files the save threads have written completely so far.
    int64_t GetWrittenCount() const { return writtenFiles.load(); }

    // Depth terms of the projection of the latest scene pass, copied into
    // every EXR job.
    float projTerm10 = 0.0f;
    float projTerm14 = 0.0f;

private:
    // Waits until the slot at the position is free and frees it.
    void WaitForSlot();
    // Waits for a busy slot's thread to finish, joins it and frees the slot.
    void Retire(int slot);
    struct Preparation;
    // Takes over the memory of a finished preparation; with `wait`, waits
    // for a running one first.
    void CollectPrepared(bool wait);
    // A slot whose spare buffers the next save may take: idle, or the one
    // about to be reused once its save is done.
    bool SpareSlotFree(int slot) const;
    // True when a save of this size would find kept memory: a spare of a
    // free or finished slot, or prepared memory.
    bool KeptPixelsFit(uint64_t bytes) const;
    bool KeptFloatsFit(uint64_t count) const;
    // Starts a preparation of the sizes not zero.
    void StartPreparation(uint64_t bytes, uint64_t readBack, uint64_t floats);

    // Marks the slot running and moves to the next one.
    void Advance();
    // Stores the thread in the current slot, starts it and advances.
    template <class Thread, class Base> bool Launch(Base*& slotThread, Thread* thread, const wxString& path);

    unsigned char busy[kSlots] = {};
    std::atomic<unsigned char> done[kSlots];
    // Joins and deletes the thread of a finished slot.
    void Join(int slot);

    // The thread last started per slot, owned until it is joined.
    ThreadImageSaveBase_cls* imageThreads[kSlots] = {};
    ThreadHDRISave_cls* exrThreads[kSlots] = {};
    // Pixels of finished EXR saves, kept for reuse until the ring goes.
    FloatSpare spares[kSlots];
    PixelSpare pixelSpares[kSlots];
    // The RGBA read-back of a save with alpha, kept for the next one.
    PixelBuffer readBack;
    uint64_t readBackBytes = 0;
    // Memory mapped by the last finished preparation, not yet lent.
    PixelSpare preparedPixels;
    FloatSpare preparedFloats;
    // The running or unclaimed preparation.
    std::unique_ptr<Preparation> preparation;
    int64_t freshAllocations = 0;
    int64_t preparedNanos = 0;
    int32_t position = 0;
    std::atomic<int64_t> writeNanos{0};
    std::atomic<int64_t> writtenFiles{0};
};

// Owned by the program-wide objects.
extern ImageSaveRing* gImageSaveRing;

// Volume slice exports through the program's ring: each slice is saved on a
// save thread, 16-bit slices as 16-bit PNG.
class ImageSaveRingSliceSink : public VolumeSliceSink {
public:
    void Begin(int32_t count) override;
    bool Save8(const unsigned char* rgb, int32_t width, int32_t height, const wxString& path) override;
    bool Save16(const uint16_t* rgb, int32_t width, int32_t height, const wxString& path) override;
    int32_t Finish() override;

private:
    int64_t writtenBefore = 0;
};
