/*
 * Moves pixels from GL textures or caller memory into buffers that save threads then write to
 * image files. A save first retires the slot at the position, then takes a buffer from an idle
 * slot's spare, from memory prepared on a side thread or from a new allocation, fills it on the
 * main thread and launches the save thread. The thread reports through its slot's done flag and is
 * joined when the slot comes round again or in WaitAll. The position moves on only after a
 * successful launch, so it names the slot that was started longest ago. PrepareFrame can be called
 * ahead of a save to have its memory ready.
 */
#include "mygl/clsimagesavering.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <wx/log.h>

#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "filter/clsrenderoutputsettings.h"
#include "filter/clsthreadhdrisave.h"
#include "filter/clsthreadimagesave.h"
#include "mygl/clsglframebuffer.h"

ImageSaveRing* gImageSaveRing = nullptr;

namespace {

void ReportNoBuffer(const wxString& path) {
    std::printf("*pBuffer == NULL\n");
    wxLogError("Not enough memory to hold the image \"%s\"; it was not saved.", RecordText::Path(path));
}

// Reads level 0 of the target's colour texture, rows tightly packed.
void ReadTexture(GLFrameBuffer& target, GLenum format, GLenum type, void* out) {
    glBindTexture(GL_TEXTURE_2D, target.GetName());
    // An RGB row need not be a multiple of four bytes: at width 5 it has 15, and the GL default
    // alignment of 4 would place the rows 16 bytes apart and run past a buffer of width * height *
    // 3 bytes. The default is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, type, out);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool IsExrPath(const wxString& path) {
    // AfterLast returns the whole string when there is no dot, so without this test a file named
    // just "exr" would count as having the extension.
    if (!path.Contains(".")) return false;
    const wxString ext = path.AfterLast('.');
    return ext == "exr" || ext == "EXR";
}

} // namespace

// Memory mapped off the main thread. The sizes are set before the thread
// starts; the thread fills the buffers and then sets `finished` (release);
// the ring takes the buffers only after joining it.
struct ImageSaveRing::Preparation {
    // The main thread reads these sizes while the thread still runs, to decide whether waiting for
    // it pays. Nothing may write them after the start.
    uint64_t bytes = 0, readBackBytes = 0, floats = 0;
    PixelBuffer pixels, readBack;
    FloatPixels floatPixels;
    int64_t nanos = 0;
    std::atomic<bool> finished{false};
    std::thread thread;
};

namespace {

// Writing every page maps it in, here instead of on the main thread that
// will fill the memory with a frame. Asking the system to map the pages
// without writing them is not enough: under some hypervisors the first write
// from the program still faults each page there.
void MapIn(void* memory, uint64_t bytes) {
    if (memory) std::memset(memory, 0, static_cast<size_t>(bytes));
}

} // namespace

ImageSaveRing::ImageSaveRing() {
    // Before C++20 a default-constructed std::atomic holds no defined value, so each flag gets its
    // zero here.
    for (auto& d : done)
        d.store(0);
}

ImageSaveRing::~ImageSaveRing() {
    WaitAll();
}

void ImageSaveRing::WaitAll() {
    for (int p = 0; p < kSlots; ++p)
        Retire(p);
    // A running preparation has to be joined too: destroying a std::thread that is still joinable
    // ends the program.
    CollectPrepared(true);
}

void ImageSaveRing::Retire(int p) {
    if (!busy[p]) return;
    // The flag is polled every 3 ms, so the wait can outlast the save by about that long. The
    // acquire load makes visible what the thread wrote before it set the flag.
    while (done[p].load(std::memory_order_acquire) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Join(p);
    busy[p] = 0;
    // Relaxed order is enough, since the old thread has been joined and no other thread uses the
    // slot now.
    done[p].store(0, std::memory_order_relaxed);
}

// The done flag is set just before the thread returns; joining it waits for
// the thread's own end, so nothing of it outlives the slot or the ring.
void ImageSaveRing::Join(int p) {
    // At most one of the two pointers is set, because a slot is retired before Launch stores a
    // thread in it. Nulling the pointer leaves the slot open to either kind of save.
    if (imageThreads[p]) {
        imageThreads[p]->Wait();
        delete imageThreads[p];
        imageThreads[p] = nullptr;
    }
    if (exrThreads[p]) {
        exrThreads[p]->Wait();
        delete exrThreads[p];
        exrThreads[p] = nullptr;
    }
}

double ImageSaveRing::GetTotalWriteSeconds() const {
    // The sum runs over all save threads, so with several saves at once it can exceed the time
    // that has passed.
    return static_cast<double>(writeNanos.load()) * 1e-9;
}

// Looks in three places in turn: spares of idle slots, prepared memory, then a new allocation. The
// first spare that is large enough is taken, not the tightest. Callers wait for their slot first,
// so that the spare of the slot just retired can be used.
FloatPixels ImageSaveRing::TakeFloatPixels(uint64_t count) {
    if (count == 0) return nullptr;
    // A slot that is not busy has no thread that could still touch its spare.
    for (int k = 0; k < kSlots; ++k) {
        // The search starts at the position and wraps: from position 2 it visits slots 2, 3, 0 and
        // 1.
        FloatSpare& spare = spares[(position + k) % kSlots];
        if (busy[(position + k) % kSlots] || !spare.data || spare.count < count) continue;
        // The count is cleared along with the data, so the emptied spare is not taken for room
        // that is still there.
        spare.count = 0;
        return std::move(spare.data);
    }
    // A running preparation that fits is nearly done mapping what this
    // thread would otherwise map from the start.
    CollectPrepared(preparation && preparation->floats >= count);
    if (preparedFloats.data && preparedFloats.count >= count) {
        preparedFloats.count = 0;
        return std::move(preparedFloats.data);
    }
    ++freshAllocations;
    return AllocateFloatPixels(count);
}

// Follows the same order as TakeFloatPixels, with sizes in bytes.
PixelBuffer ImageSaveRing::TakePixels(uint64_t bytes) {
    if (bytes == 0) return PixelBuffer();
    for (int k = 0; k < kSlots; ++k) {
        const int slot = (position + k) % kSlots;
        PixelSpare& spare = pixelSpares[slot];
        if (busy[slot] || !spare.data || spare.bytes < bytes) continue;
        spare.bytes = 0;
        return std::move(spare.data);
    }
    // Waits only for a preparation that is large enough; a smaller one is taken over just when it
    // has already finished.
    CollectPrepared(preparation && preparation->bytes >= bytes);
    if (preparedPixels.data && preparedPixels.bytes >= bytes) {
        preparedPixels.bytes = 0;
        return std::move(preparedPixels.data);
    }
    ++freshAllocations;
    return AllocatePixels(bytes, 1);
}

// The only place where a preparation ends. Without wait it returns at once while the thread still
// runs, and the preparation stays in place.
void ImageSaveRing::CollectPrepared(bool wait) {
    if (!preparation) return;
    if (!wait && !preparation->finished.load(std::memory_order_acquire)) return;
    preparation->thread.join();
    Preparation& work = *preparation;
    preparedNanos += work.nanos;
    // An allocation that failed leaves a null buffer, which is passed over here so that memory
    // prepared earlier is kept.
    if (work.pixels) {
        preparedPixels.data = std::move(work.pixels);
        preparedPixels.bytes = work.bytes;
    }
    if (work.floatPixels) {
        preparedFloats.data = std::move(work.floatPixels);
        preparedFloats.count = work.floats;
    }
    // The read-back buffer is only ever exchanged for a larger one.
    if (work.readBack && work.readBackBytes > readBackBytes) {
        readBack = std::move(work.readBack);
        readBackBytes = work.readBackBytes;
    }
    preparation.reset();
}

// The slot at the position is retired before a save takes memory, so its
// spare counts once its thread is done; other busy slots keep theirs.
bool ImageSaveRing::SpareSlotFree(int slot) const {
    return !busy[slot] || (slot == position && done[slot].load(std::memory_order_acquire) != 0);
}

// Answers for TakePixels without taking anything. The two must agree on what fits, or memory would
// be prepared needlessly or not at all.
bool ImageSaveRing::KeptPixelsFit(uint64_t bytes) const {
    if (preparedPixels.data && preparedPixels.bytes >= bytes) return true;
    for (int slot = 0; slot < kSlots; ++slot)
        if (SpareSlotFree(slot) && pixelSpares[slot].data && pixelSpares[slot].bytes >= bytes) return true;
    return false;
}

bool ImageSaveRing::KeptFloatsFit(uint64_t count) const {
    if (preparedFloats.data && preparedFloats.count >= count) return true;
    for (int slot = 0; slot < kSlots; ++slot)
        if (SpareSlotFree(slot) && spares[slot].data && spares[slot].count >= count) return true;
    return false;
}

void ImageSaveRing::StartPreparation(uint64_t bytes, uint64_t readBack, uint64_t floats) {
    // Zero means that a part is not wanted; with nothing wanted no thread is started.
    if (bytes == 0 && readBack == 0 && floats == 0) return;
    auto work = std::make_unique<Preparation>();
    work->bytes = bytes;
    work->readBackBytes = readBack;
    work->floats = floats;
    try {
        // The thread gets the raw address of the Preparation. Moving the unique_ptr into the
        // member later does not change that address, and the object is destroyed only after the
        // join.
        work->thread = std::thread([w = work.get()] {
            const auto start = std::chrono::steady_clock::now();
            if (w->bytes > 0) {
                w->pixels = AllocatePixels(w->bytes, 1);
                MapIn(w->pixels.get(), w->bytes);
            }
            if (w->readBackBytes > 0) {
                w->readBack = AllocatePixels(w->readBackBytes, 1);
                MapIn(w->readBack.get(), w->readBackBytes);
            }
            if (w->floats > 0) {
                w->floatPixels = AllocateFloatPixels(w->floats);
                MapIn(w->floatPixels.get(), w->floats * sizeof(float));
            }
            w->nanos =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                    .count();
            // Stored last, so that whoever sees the flag set also sees the buffers and the time.
            w->finished.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // Only a head start is lost: the save maps its own memory.
        return;
    }
    preparation = std::move(work);
}

void ImageSaveRing::PreparePixels(uint64_t bytes, uint64_t readBack) {
    CollectPrepared(false);
    // One still present here is still running. Only one exists at a time, so this request is
    // dropped, not queued.
    if (preparation) return;
    StartPreparation(bytes > 0 && !KeptPixelsFit(bytes) ? bytes : 0, readBack > readBackBytes ? readBack : 0,
                     0);
}

void ImageSaveRing::PrepareFloatPixels(uint64_t count) {
    CollectPrepared(false);
    if (preparation) return;
    StartPreparation(0, 0, count > 0 && !KeptFloatsFit(count) ? count : 0);
}

void ImageSaveRing::PrepareFrame(int32_t sourceWidth, int32_t sourceHeight, const wxString& path,
                                 bool withAlpha) {
    if (sourceWidth <= 0 || sourceHeight <= 0) return;
    // Widened before multiplying, so large sizes do not overflow 32 bits. A 1920 x 1080 source has
    // 2,073,600 pixels: 6,220,800 bytes of RGB, 8,294,400 more for the read-back with alpha, or
    // 8,294,400 floats for an EXR with alpha. These sizes must match what SaveFrame and SaveEXR
    // ask for, or the prepared memory does not fit.
    const uint64_t pixels = static_cast<uint64_t>(sourceWidth) * static_cast<uint64_t>(sourceHeight);
    if (IsExrPath(path))
        PrepareFloatPixels(pixels * (withAlpha ? 4 : 3));
    else
        PreparePixels(pixels * 3, withAlpha ? pixels * 4 : 0);
}

// Lends the job a colour buffer of its source size.
static void LendColour(ImageSaveJob& job, PixelBuffer buffer, uint64_t bytes) {
    job.sourceColour = std::move(buffer);
    job.sourceColourBytes = job.sourceColour ? bytes : 0;
}

bool ImageSaveRing::FolderExists(const wxString& path) {
    return OutputFolderExists(path);
}

void ImageSaveRing::WaitForSlot() {
    Retire(position);
}

void ImageSaveRing::Advance() {
    busy[position] = 1;
    // With four slots the position runs 0, 1, 2, 3 and back to 0.
    position = position + 1 > kSlots - 1 ? 0 : position + 1;
}

// Hands a prepared job to the current slot and starts it. A thread that does
// not start never ran, so it is deleted here and the slot stays free.
template <class Thread, class Base>
bool ImageSaveRing::Launch(Base*& slotThread, Thread* thread, const wxString& path) {
    const int p = position;
    slotThread = thread;
    // Cleared before Run, because a quick thread may set the flag before Run returns, and clearing
    // it afterwards would leave Retire waiting forever.
    done[p].store(0, std::memory_order_relaxed);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        wxLogError("No save thread could be started for \"%s\"; the frame was not saved.",
                   RecordText::Path(path));
        // Join must not find a pointer to the thread deleted below.
        slotThread = nullptr;
        delete thread;
        return false;
    }
    Advance();
    return true;
}

bool ImageSaveRing::SaveFrame(GLFrameBuffer& target, int32_t width, int32_t height, const wxString& path,
                              bool withAlpha) {
    // The folder and size are tested before waiting for a slot, so a refused frame costs no wait
    // and takes no memory.
    if (!FolderExists(path)) {
        wxLogError("The folder of \"%s\" does not exist; the frame was not saved.", RecordText::Path(path));
        return false;
    }
    const wxString refusal = RenderOutputSettings::CheckOutputSize(width, height, 0);
    if (!refusal.empty()) {
        wxLogError("%s", refusal);
        return false;
    }
    if (IsExrPath(path)) return SaveEXR(target, width, height, path, withAlpha);
    WaitForSlot();
    const int p = position;
    // The thread writes through these pointers into the ring, which is why the ring waits for
    // every save before it goes.
    auto* thread =
        new ThreadImageSave_cls(SaveSlotLink{&done[p], &writeNanos, nullptr, &writtenFiles, &pixelSpares[p]});
    thread->SetJob(target.GetWidth(), target.GetHeight(), width, height, path);
    // Sized by the render target, not by the output size, because glGetTexImage returns the whole
    // texture.
    const uint64_t colourBytes =
        static_cast<uint64_t>(target.GetWidth()) * static_cast<uint64_t>(target.GetHeight()) * 3;
    LendColour(thread->Job(), TakePixels(colourBytes), colourBytes);
    if (!thread->AllocateBuffers(withAlpha)) {
        ReportNoBuffer(path);
        delete thread;
        return false;
    }
    ImageSaveJob& job = thread->Job();
    const uint64_t pixels = static_cast<uint64_t>(job.sourceWidth) * static_cast<uint64_t>(job.sourceHeight);
    if (withAlpha) {
        // A running preparation is worth waiting for only when its read-back is large enough;
        // otherwise it is collected if it has finished.
        if (!readBack || readBackBytes < pixels * 4)
            CollectPrepared(preparation && preparation->readBackBytes >= pixels * 4);
        if (!readBack || readBackBytes < pixels * 4) {
            ++freshAllocations;
            // The old buffer is released first, so both are not held at once.
            readBack.reset();
            readBack = AllocatePixels(pixels, 4);
            readBackBytes = readBack ? pixels * 4 : 0;
        }
        if (!readBack) {
            ReportNoBuffer(path);
            delete thread;
            return false;
        }
        ReadTexture(target, GL_RGBA, GL_UNSIGNED_BYTE, readBack.get());
        const unsigned char* s = readBack.get();
        unsigned char* c = job.sourceColour.get();
        unsigned char* a = job.sourceAlpha.get();
        // Splits RGBA into the job's colour and alpha buffers: for pixel 1, bytes 4 to 6 go to
        // c[3] to c[5] and byte 7 to a[1]. The read-back stays with the ring and no save thread
        // touches it, so the next save can overwrite it.
        for (uint64_t i = 0; i < pixels; ++i) {
            c[i * 3] = s[i * 4];
            c[i * 3 + 1] = s[i * 4 + 1];
            c[i * 3 + 2] = s[i * 4 + 2];
            a[i] = s[i * 4 + 3];
        }
    } else {
        ReadTexture(target, GL_RGB, GL_UNSIGNED_BYTE, job.sourceColour.get());
    }
    return Launch(imageThreads[p], thread, path);
}

bool ImageSaveRing::SaveEXR(GLFrameBuffer& target, int32_t width, int32_t height, const wxString& path,
                            bool withAlpha) {
    const int32_t channels = withAlpha ? 4 : 3;
    const uint64_t values = static_cast<uint64_t>(target.GetWidth()) *
                            static_cast<uint64_t>(target.GetHeight()) * static_cast<uint64_t>(channels);
    // The slot first, so that the read-back can reuse the memory it frees.
    WaitForSlot();
    FloatPixels pixels = TakeFloatPixels(values);
    if (!pixels) {
        ReportNoBuffer(path);
        return false;
    }
    ReadTexture(target, withAlpha ? GL_RGBA : GL_RGB, GL_FLOAT, pixels.get());
    return SaveFloatPixels(std::move(pixels), target.GetWidth(), target.GetHeight(), width, height, path,
                           channels);
}

// The pixels are taken by value, so the caller has given them up even when the result is false.
bool ImageSaveRing::SaveFloatPixels(FloatPixels pixels, int32_t sourceWidth, int32_t sourceHeight,
                                    int32_t width, int32_t height, const wxString& path, int32_t channels) {
    if (!pixels || width <= 0 || height <= 0) return false;
    // Returns at once when SaveEXR has already retired the slot; direct callers depend on it.
    WaitForSlot();
    const int p = position;
    auto* thread = new ThreadHDRISave_cls(SaveSlotLink{&done[p], &writeNanos, &spares[p], &writtenFiles});
    // The depth terms are read at this point, so they must be set for the frame before its save is
    // requested.
    thread->SetJob(std::move(pixels), sourceWidth, sourceHeight, width, height, path, channels, projTerm14,
                   projTerm10);
    return Launch(exrThreads[p], thread, path);
}

bool ImageSaveRing::SaveStereoScanline(GLFrameBuffer* pair[2], int32_t width, int32_t height,
                                       const wxString& path) {
    if (!pair[0] || !pair[1]) return false;
    const wxString refusal = RenderOutputSettings::CheckOutputSize(width, height, 0);
    if (!refusal.empty()) {
        wxLogError("%s", refusal);
        return false;
    }
    WaitForSlot();
    if (!FolderExists(path)) {
        wxLogError("The folder of \"%s\" does not exist; the frame was not saved.", RecordText::Path(path));
        return false;
    }
    const int p = position;
    // This save does not draw on the ring's kept memory; AllocatePair provides the buffers for
    // both eyes.
    auto* thread =
        new ThreadImageSaveScanline_cls(SaveSlotLink{&done[p], &writeNanos, nullptr, &writtenFiles});
    thread->SetJob(pair[0]->GetWidth(), pair[0]->GetHeight(), width, height, path);
    if (!thread->AllocatePair()) {
        ReportNoBuffer(path);
        delete thread;
        return false;
    }
    // Both eyes are read at the left target's size.
    if (pair[1]->GetWidth() != pair[0]->GetWidth() || pair[1]->GetHeight() != pair[0]->GetHeight()) {
        wxLogError("The stereo images differ in size; \"%s\" was not saved.", RecordText::Path(path));
        delete thread;
        return false;
    }
    // The first target fills the job's own colour buffer and the second the right one, so swapping
    // the pair swaps the eyes.
    ReadTexture(*pair[0], GL_RGB, GL_UNSIGNED_BYTE, thread->Job().sourceColour.get());
    ReadTexture(*pair[1], GL_RGB, GL_UNSIGNED_BYTE, thread->RightColour().get());
    return Launch(imageThreads[p], thread, path);
}

bool ImageSaveRing::SaveRGB8(const unsigned char* pixels, int32_t width, int32_t height,
                             const wxString& path) {
    if (!pixels || width <= 0 || height <= 0) return false;
    WaitForSlot();
    const int p = position;
    auto* thread =
        new ThreadImageSave_cls(SaveSlotLink{&done[p], &writeNanos, nullptr, &writtenFiles, &pixelSpares[p]});
    // Source and output size are the same, so the image keeps its size.
    thread->SetJob(width, height, width, height, path);
    const uint64_t colourBytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3;
    LendColour(thread->Job(), TakePixels(colourBytes), colourBytes);
    if (!thread->AllocateBuffers(false)) {
        ReportNoBuffer(path);
        delete thread;
        return false;
    }
    std::memcpy(thread->Job().sourceColour.get(), pixels, static_cast<size_t>(width) * height * 3);
    return Launch(imageThreads[p], thread, path);
}

bool ImageSaveRing::SaveRGB16(const uint16_t* pixels, int32_t width, int32_t height, const wxString& path) {
    if (!pixels || width <= 0 || height <= 0) return false;
    WaitForSlot();
    const int p = position;
    auto* thread = new ThreadImageSave16bit_cls(
        SaveSlotLink{&done[p], &writeNanos, nullptr, &writtenFiles, &pixelSpares[p]});
    thread->SetJob(width, height, width, height, path);
    // Three channels of two bytes each: a 100 x 50 image takes 30,000 bytes.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 6;
    LendColour(thread->Job(), TakePixels(bytes), bytes);
    // The lent buffer is the only one requested here, so it is tested directly instead of through
    // AllocateBuffers.
    if (!thread->Job().sourceColour) {
        ReportNoBuffer(path);
        delete thread;
        return false;
    }
    std::memcpy(thread->Job().sourceColour.get(), pixels, static_cast<size_t>(bytes));
    return Launch(imageThreads[p], thread, path);
}

void ImageSaveRingSliceSink::Begin(int32_t) {
    ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
    // Saves still running from before would otherwise finish during the export and be counted as
    // slices.
    ring.WaitAll();
    writtenBefore = ring.GetWrittenCount();
}

bool ImageSaveRingSliceSink::Save8(const unsigned char* rgb, int32_t width, int32_t height,
                                   const wxString& path) {
    return REQUIRE_GLOBAL(gImageSaveRing).SaveRGB8(rgb, width, height, path);
}

bool ImageSaveRingSliceSink::Save16(const uint16_t* rgb, int32_t width, int32_t height,
                                    const wxString& path) {
    return REQUIRE_GLOBAL(gImageSaveRing).SaveRGB16(rgb, width, height, path);
}

int32_t ImageSaveRingSliceSink::Finish() {
    ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
    ring.WaitAll();
    // The count is a difference: with 10 files written before and 35 after, 25 are reported. Any
    // other save made through the ring between Begin and Finish is counted as well.
    return static_cast<int32_t>(ring.GetWrittenCount() - writtenBefore);
}
