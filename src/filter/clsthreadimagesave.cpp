/*
 * Writes rendered frames to image files on worker threads. A caller sets the sizes and path, has
 * the buffers allocated and filled, and then runs the thread. The 8-bit threads resample where
 * needed and share WriteImage8, which encodes under a lock and writes the file outside it; the
 * 16-bit thread hands its buffer to the PNG writer unchanged. Every Entry begins with Start and
 * ends with Finish, which returns the colour buffer for reuse and signals the slot.
 */
#include "filter/clsthreadimagesave.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "filter/clspngfile.h"

namespace {
int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

ThreadImageSaveBase_cls::ThreadImageSaveBase_cls(SaveSlotLink link) : wxThread(wxTHREAD_JOINABLE) {
    mJob.link = link;
}

ThreadImageSaveBase_cls::~ThreadImageSaveBase_cls() = default;

// Must come before AllocateBuffers or AllocatePair, which compute the buffer lengths from the
// source sizes set here.
void ThreadImageSaveBase_cls::SetJob(int32_t sourceWidth, int32_t sourceHeight, int32_t outputWidth,
                                     int32_t outputHeight, const wxString& path) {
    mJob.sourceWidth = sourceWidth;
    mJob.sourceHeight = sourceHeight;
    mJob.outputWidth = outputWidth;
    mJob.outputHeight = outputHeight;
    // A deep copy: the thread must share no text buffer with the main thread.
    mJob.path = wxString(path.wc_str());
}

void ThreadImageSaveBase_cls::Start() {
    mStartNanos = NowNanos();
}

void ThreadImageSaveBase_cls::Finish(bool written) {
    // A buffer is lent on only when its byte size was recorded; with a size of 0 it stays with the
    // job and is freed with it.
    if (mJob.link.pixelSpare && mJob.sourceColour && mJob.sourceColourBytes > 0) {
        mJob.link.pixelSpare->bytes = mJob.sourceColourBytes;
        mJob.link.pixelSpare->data = std::move(mJob.sourceColour);
    }
    if (written && mJob.link.written) mJob.link.written->fetch_add(1);
    if (mJob.link.writeNanos) mJob.link.writeNanos->fetch_add(NowNanos() - mStartNanos);
    // Last, because the release store publishes the spare buffer and the counters to a thread that
    // reads the flag with acquire.
    if (mJob.link.done) mJob.link.done->store(1, std::memory_order_release);
}

namespace {
bool EncodeImage8(const wxString& path, int32_t width, int32_t height, unsigned char* colour,
                  unsigned char* alpha, bool flip, std::string& bytes);
} // namespace

bool WriteImage8(const wxString& path, int32_t width, int32_t height, unsigned char* colour,
                 unsigned char* alpha, bool flip) {
    std::string bytes;
    {
        // The GUI library's image handlers are shared program-wide and not
        // made for concurrent use: save threads encode one image at a time
        // and write their files in parallel.
        static std::mutex encodeMutex;
        const std::lock_guard<std::mutex> lock(encodeMutex);
        if (!EncodeImage8(path, width, height, colour, alpha, flip, bytes)) return false;
    }
    return WriteFileAtomically(path, bytes);
}

namespace {
bool EncodeImage8(const wxString& path, int32_t width, int32_t height, unsigned char* colour,
                  unsigned char* alpha, bool flip, std::string& bytes) {
    // Static data: the image reads the buffers and leaves them to the caller.
    wxImage image(width, height, colour, true);
    if (alpha) image.SetAlpha(alpha, true);
    // Mirror(false) flips top to bottom and returns a new image, so the caller's buffer keeps its
    // row order.
    if (flip) image = image.Mirror(false);
    const wxString ext = path.AfterLast('.');
    // AfterLast returns the whole text when there is no dot, so without the Contains test a file
    // named just "png" would pass as having that extension.
    wxImageHandler* handler = path.Contains(".") ? wxImage::FindHandler(ext, wxBITMAP_TYPE_ANY) : nullptr;
    if (!handler) {
        wxLogError("No image format for the extension of \"%s\"; the frame was not saved.",
                   RecordText::Path(path));
        return false;
    }
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, handler->GetType())) {
        wxLogError("The image \"%s\" could not be encoded; the frame was not saved.", RecordText::Path(path));
        return false;
    }
    // The string is sized first because CopyTo fills existing memory; an empty stream is skipped.
    bytes.assign(stream.GetLength(), '\0');
    if (!bytes.empty()) stream.CopyTo(&bytes[0], bytes.size());
    return true;
}
} // namespace

ThreadImageSave_cls::~ThreadImageSave_cls() = default;

bool ThreadImageSave_cls::AllocateBuffers(bool withAlpha) {
    // The product is formed in 64 bits: 40000 x 40000 pixels at 3 bytes are 4.8 billion bytes,
    // more than 32 bits hold.
    const uint64_t pixels =
        static_cast<uint64_t>(mJob.sourceWidth) * static_cast<uint64_t>(mJob.sourceHeight);
    // A colour buffer that is already there was lent and is kept. It must fit the source size, and
    // its lender must have set sourceColourBytes, or Finish will not pass it on.
    if (!mJob.sourceColour) {
        mJob.sourceColour = AllocatePixels(pixels, 3);
        mJob.sourceColourBytes = mJob.sourceColour ? pixels * 3 : 0;
    }
    if (withAlpha) mJob.sourceAlpha = AllocatePixels(pixels, 1);
    return mJob.sourceColour && (!withAlpha || mJob.sourceAlpha);
}

wxThread::ExitCode ThreadImageSave_cls::Entry() {
    Start();
    ImageSaveJob& j = mJob;
    const uint64_t outPixels = static_cast<uint64_t>(j.outputWidth) * static_cast<uint64_t>(j.outputHeight);
    bool ok = true;
    // Equal sizes write the source buffers themselves; the colour one is
    // then lent to the next save.
    unsigned char* colour = j.sourceColour.get();
    unsigned char* alpha = j.sourceAlpha.get();
    if (j.outputWidth != j.sourceWidth || j.outputHeight != j.sourceHeight) {
        j.outputColour = AllocatePixels(outPixels, 3);
        if (j.sourceAlpha) j.outputAlpha = AllocatePixels(outPixels, 1);
        // Alpha output is required only when there is source alpha; one missing buffer gives up
        // the whole frame.
        ok = j.outputColour && (!j.sourceAlpha || j.outputAlpha);
        if (ok) {
            ResampleBytes(j.sourceColour.get(), j.sourceWidth, j.sourceHeight, 3, j.outputColour.get(),
                          j.outputWidth, j.outputHeight);
            if (j.sourceAlpha)
                ResampleBytes(j.sourceAlpha.get(), j.sourceWidth, j.sourceHeight, 1, j.outputAlpha.get(),
                              j.outputWidth, j.outputHeight);
        }
        // Source alpha is no longer needed, so it is freed before encoding. Source colour stays,
        // since Finish hands it back.
        j.sourceAlpha.reset();
        colour = j.outputColour.get();
        alpha = j.outputAlpha.get();
    }
    if (!ok) {
        LogSaveError(wxString::Format("Out of memory while saving \"%s\"; the frame was not saved.",
                                      RecordText::Path(j.path)));
    } else {
        if (alpha) {
            // Done in place: at equal sizes this changes the source buffer itself, which is not
            // read for its old values afterwards.
            unsigned char* c = colour;
            const unsigned char* a = alpha;
            // Fully transparent pixels get one fixed colour.
            for (uint64_t p = 0; p < outPixels; ++p)
                if (a[p] == 0) {
                    c[p * 3] = 0;
                    c[p * 3 + 1] = 0;
                    c[p * 3 + 2] = 255;
                }
        }
        ok = WriteImage8(j.path, j.outputWidth, j.outputHeight, colour, alpha, j.flip == 1);
    }
    // The output buffers are never lent, so they are freed before Finish signals the slot.
    j.outputColour.reset();
    j.outputAlpha.reset();
    j.sourceAlpha.reset();
    Finish(ok);
    return nullptr;
}

ThreadImageSave16bit_cls::~ThreadImageSave16bit_cls() = default;

wxThread::ExitCode ThreadImageSave16bit_cls::Entry() {
    Start();
    // Stateless writer: a thread-local instance touches no program-wide object.
    const PNGFile_cls writer;
    // Held through both encoding and writing, so 16-bit saves run one after the other.
    const std::lock_guard<std::mutex> hold(SaveThreadLibraryLock());
    // The colour buffer is read as 16-bit samples and nothing is resampled, so it must hold
    // outputWidth * outputHeight pixels of 6 bytes each.
    const bool ok =
        writer.WritePNG16File(mJob.path, reinterpret_cast<const uint16_t*>(mJob.sourceColour.get()),
                              mJob.outputWidth, mJob.outputHeight, mJob.flip);
    if (!ok) wxLogError("The 16-bit image \"%s\" could not be written.", RecordText::Path(mJob.path));
    Finish(ok);
    return nullptr;
}

ThreadImageSaveScanline_cls::~ThreadImageSaveScanline_cls() = default;

// Leaves sourceColourBytes untouched, so a pair's buffers are not recorded for lending.
bool ThreadImageSaveScanline_cls::AllocatePair() {
    const uint64_t pixels =
        static_cast<uint64_t>(mJob.sourceWidth) * static_cast<uint64_t>(mJob.sourceHeight);
    mJob.sourceColour = AllocatePixels(pixels, 3);
    mRightColour = AllocatePixels(pixels, 3);
    return mJob.sourceColour && mRightColour;
}

wxThread::ExitCode ThreadImageSaveScanline_cls::Entry() {
    Start();
    bool ok = false;
    ImageSaveJob& j = mJob;
    j.outputColour =
        AllocatePixels(static_cast<uint64_t>(j.outputWidth) * static_cast<uint64_t>(j.outputHeight), 3);
    if (!j.outputColour) {
        LogSaveError(wxString::Format("Out of memory while saving \"%s\"; the frame was not saved.",
                                      RecordText::Path(j.path)));
    } else {
        for (int32_t i = 0; i < j.outputHeight; ++i) {
            // i counts from the bottom row, as the sources do: rows 0, 2, 4 come from the left eye
            // and 1, 3, 5 from the right. Both use the same window formula, so each eye keeps its
            // full height with every other row left out.
            const unsigned char* src = (i % 2 == 0 ? j.sourceColour : mRightColour).get();
            for (int32_t c = 0; c < j.outputWidth; ++c) {
                const SourceWindow win =
                    WindowOfPixel(c, i, j.sourceWidth, j.sourceHeight, j.outputWidth, j.outputHeight);
                // The index is widened first because row times width times 3 can exceed 32 bits in
                // a large image.
                unsigned char* o = j.outputColour.get() + (static_cast<int64_t>(i) * j.outputWidth + c) * 3;
                // The cast drops any fraction: an average of 127.9 is stored as 127.
                for (int k = 0; k < 3; ++k)
                    o[k] = static_cast<unsigned char>(
                        AreaAverage(src, j.sourceWidth, j.sourceHeight, 3, k, win));
            }
        }
        // Both eyes are freed before encoding, which needs memory of its own for the mirrored
        // image and the encoded bytes.
        j.sourceColour.reset();
        mRightColour.reset();
        // The rows were built bottom-up, so the flip is fixed here and the job's flip value is not
        // consulted.
        ok = WriteImage8(j.path, j.outputWidth, j.outputHeight, j.outputColour.get(), nullptr, true);
    }
    j.outputColour.reset();
    // Still needed when the output buffer could not be allocated, since the branch above then did
    // not free the eyes.
    j.sourceColour.reset();
    mRightColour.reset();
    Finish(ok);
    return nullptr;
}
