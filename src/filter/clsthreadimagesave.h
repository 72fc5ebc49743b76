#pragma once
#include <cstdint>

#include <wx/string.h>
#include <wx/thread.h>

#include "filter/clsimagesavejob.h"

// What a save thread writes: sizes, path and the pixel buffers, handed over
// complete before the thread starts; afterwards only the thread touches it.
struct ImageSaveJob {
    SaveSlotLink link;
    int32_t sourceWidth = 0, sourceHeight = 0;
    int32_t outputWidth = 0, outputHeight = 0;
    wxString path;
    // 1: the rows come bottom-up (an OpenGL read-back) and are mirrored.
    unsigned char flip = 1;
    PixelBuffer sourceColour, outputColour, sourceAlpha, outputAlpha;
    // Size of the source colour buffer, so that it can be lent again.
    uint64_t sourceColourBytes = 0;
};

// A thread that writes one image file; the ring joins and deletes it before
// its slot is used again.
// Whatever happens, the slot's done flag is set last, so a failed save never
// blocks the ring.
class ThreadImageSaveBase_cls : public wxThread {
public:
    explicit ThreadImageSaveBase_cls(SaveSlotLink link);
    ~ThreadImageSaveBase_cls() override;

    void SetJob(int32_t sourceWidth, int32_t sourceHeight, int32_t outputWidth, int32_t outputHeight,
                const wxString& path);
    ImageSaveJob& Job() { return mJob; }

protected:
    // Marks the start of the thread's work.
    void Start();
    // Counts a written file, hands the source colour buffer back to the
    // slot, sets the done flag (release) and adds the thread's time to the
    // total.
    void Finish(bool written);

    ImageSaveJob mJob;
    int64_t mStartNanos = 0;
};

// An 8-bit RGB image, with an optional alpha channel, in the format the GUI
// library picks from the path's extension.
class ThreadImageSave_cls : public ThreadImageSaveBase_cls {
public:
    using ThreadImageSaveBase_cls::ThreadImageSaveBase_cls;
    ~ThreadImageSave_cls() override;

    // The source colour buffer (unless one was lent), and the alpha buffer
    // when asked; false when one could not be allocated.
    bool AllocateBuffers(bool withAlpha);

protected:
    ExitCode Entry() override;
};

// A 16-bit RGB PNG through the program's own writer; sizes are equal.
class ThreadImageSave16bit_cls : public ThreadImageSaveBase_cls {
public:
    using ThreadImageSaveBase_cls::ThreadImageSaveBase_cls;
    ~ThreadImageSave16bit_cls() override;

protected:
    ExitCode Entry() override;
};

// A stereo pair as one image whose rows alternate between the eyes: from
// the bottom of the saved image, even rows left, odd rows right.
class ThreadImageSaveScanline_cls : public ThreadImageSave_cls {
public:
    using ThreadImageSave_cls::ThreadImageSave_cls;
    ~ThreadImageSaveScanline_cls() override;

    // Both eyes' colour buffers; false when one could not be allocated.
    bool AllocatePair();
    PixelBuffer& RightColour() { return mRightColour; }

protected:
    ExitCode Entry() override;

private:
    PixelBuffer mRightColour;
};

// Encodes an 8-bit image by the path's extension and writes it atomically;
// false (with a log record) on failure. The buffers stay the caller's.
bool WriteImage8(const wxString& path, int32_t width, int32_t height, unsigned char* colour,
                 unsigned char* alpha, bool flip);
