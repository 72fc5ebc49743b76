/*
 * Brings a float image to its output size and writes it as an OpenEXR file on a worker thread.
 * SetJob fills the job before the thread runs, and Entry passes it to WriteJob, which picks a
 * writer by channel count and float flag. A writer samples the pixels into top-down rows, encodes
 * them in memory and commits the bytes to disk. Whether or not that worked, Entry then gives the
 * pixel buffer back through the slot and sets the done flag last.
 */
#include "filter/clsthreadhdrisave.h"
#include "core/clsrecordtext.h"
#include "filter/clsimagesavejob.h"

#include <chrono>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfStdIO.h>
#include <OpenEXR/ImfThreading.h>
#include <wx/log.h>

#include "core/clsfileloader.h"

namespace {

// The steady clock does not jump when the system time is changed, so differences between two
// readings are valid durations; a single reading means nothing by itself.
int64_t NowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// An unknown selector is written with ZIP, the same as EXRCompression_ZIP.
Imf::Compression CompressionOf(int32_t selector) {
    switch (selector) {
    case EXRCompression_PIZ:
        return Imf::PIZ_COMPRESSION;
    case EXRCompression_RLE:
        return Imf::RLE_COMPRESSION;
    case EXRCompression_PXR24:
        return Imf::PXR24_COMPRESSION;
    default:
        return Imf::ZIP_COMPRESSION;
    }
}

Imf::Header MakeHeader(const HDRISaveJob& job) {
    // Row 0 is the top row of an EXR image, which is why the writers reverse the bottom-up source
    // rows.
    Imf::Header header(job.outputWidth, job.outputHeight, 1.0f, Imath::V2f(0.0f, 0.0f), 1.0f,
                       Imf::INCREASING_Y, CompressionOf(job.compression));
    return header;
}

// Value of output pixel (column j, row i in source order) in one channel.
float Sample(const HDRISaveJob& job, int32_t j, int32_t i, int channel) {
    const SourceWindow win =
        WindowOfPixel(j, i, job.sourceWidth, job.sourceHeight, job.outputWidth, job.outputHeight);
    return static_cast<float>(
        AreaAverage(job.pixels.get(), job.sourceWidth, job.sourceHeight, job.channels, channel, win));
}

// The file goes to memory first and then to disk in one atomic write, under
// the path as given (UTF-8), so non-ASCII names land where they were asked.
class MemoryFile {
public:
    Imf::StdOSStream stream;
    void Commit(const wxString& path) {
        bool written;
        {
            // The lock covers only the disk write, so several threads can encode at the same time.
            const std::lock_guard<std::mutex> hold(SaveThreadLibraryLock());
            written = WriteFileAtomically(path, stream.str());
        }
        // Thrown so that WriteJob reports a failed write in the same way as an error of the EXR
        // library.
        if (!written) throw std::runtime_error("the file could not be written");
    }
};

// Writes one-value-per-pixel planes of the given type.
template <class T>
void WritePlanes(const HDRISaveJob& job, const std::vector<const char*>& names, Imf::PixelType type,
                 const std::vector<std::vector<T>>& planes) {
    // names and planes belong together by index, each plane holds outputWidth * outputHeight
    // values, and T must be the C++ type of the given pixel type: half for HALF, float for FLOAT.
    Imf::Header header = MakeHeader(job);
    for (const char* name : names)
        header.channels().insert(name, Imf::Channel(type, 1, 1));
    MemoryFile out;
    {
        // The inner scope is needed: the file's destructor goes back in the stream to fill in the
        // line offset table, so the bytes are complete only after it has run and before Commit
        // takes them.
        Imf::OutputFile file(out.stream, header, Imf::globalThreadCount());
        Imf::FrameBuffer fb;
        // A slice takes a non-const pointer although writing only reads through it. Strides are in
        // bytes: a float plane 1920 wide has 4 per pixel and 7680 per row.
        for (size_t c = 0; c < names.size(); ++c)
            fb.insert(names[c],
                      Imf::Slice(type, reinterpret_cast<char*>(const_cast<T*>(planes[c].data())), sizeof(T),
                                 sizeof(T) * static_cast<size_t>(job.outputWidth), 1, 1, 0.0));
        file.setFrameBuffer(fb);
        file.writePixels(job.outputHeight);
    }
    out.Commit(job.path);
}

size_t PixelCount(const HDRISaveJob& job) {
    // Each side is widened before multiplying, so the product is not limited to 32 bits.
    return static_cast<size_t>(job.outputWidth) * static_cast<size_t>(job.outputHeight);
}

} // namespace

ThreadHDRISave_cls::ThreadHDRISave_cls(SaveSlotLink link) : wxThread(wxTHREAD_JOINABLE) {
    mJob.link = link;
}

ThreadHDRISave_cls::~ThreadHDRISave_cls() = default;

// Resets the float flag and the compression to their defaults, so a caller that changes them
// through Job() must do it after this call and before the thread runs.
void ThreadHDRISave_cls::SetJob(FloatPixels pixels, int32_t sourceWidth, int32_t sourceHeight,
                                int32_t outputWidth, int32_t outputHeight, const wxString& path,
                                int32_t channels, float projTerm14, float projTerm10) {
    mJob.pixels = std::move(pixels);
    mJob.sourceWidth = sourceWidth;
    mJob.sourceHeight = sourceHeight;
    mJob.outputWidth = outputWidth;
    mJob.outputHeight = outputHeight;
    // Built from the raw characters so that the thread shares no text buffer with the caller's
    // string.
    mJob.path = wxString(path.wc_str());
    mJob.channels = channels;
    mJob.projTerm14 = projTerm14;
    mJob.projTerm10 = projTerm10;
    mJob.floatOutput = 0;
    mJob.compression = EXRCompression_ZIP;
}

void ThreadHDRISave_cls::WriteRgbaHalf(const HDRISaveJob& job) {
    const int32_t w = job.outputWidth, h = job.outputHeight;
    std::vector<Imf::Rgba> records(PixelCount(job));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            // Reverses the row order: with h = 4, source row 0 (the bottom) lands in record row 3
            // and row 3 in record row 0.
            Imf::Rgba& r = records[static_cast<size_t>(h - 1 - i) * w + j];
            r.r = Sample(job, j, i, 0);
            r.g = Sample(job, j, i, 1);
            r.b = Sample(job, j, i, 2);
            // Without a fourth channel the file is opened as WRITE_RGB and this alpha is not
            // stored.
            r.a = job.channels == 4 ? half(Sample(job, j, i, 3)) : half(1.0f);
        }
    MemoryFile out;
    {
        Imf::RgbaOutputFile file(out.stream, MakeHeader(job),
                                 job.channels == 4 ? Imf::WRITE_RGBA : Imf::WRITE_RGB,
                                 Imf::globalThreadCount());
        // This interface counts strides in Rgba records, not in bytes, hence 1 and w.
        file.setFrameBuffer(records.data(), 1, static_cast<size_t>(w));
        file.writePixels(h);
    }
    out.Commit(job.path);
}

void ThreadHDRISave_cls::WriteRgbFloat(const HDRISaveJob& job) {
    const int32_t w = job.outputWidth, h = job.outputHeight;
    const int count = job.channels == 4 ? 4 : 3;
    std::vector<std::vector<float>> planes(count, std::vector<float>(PixelCount(job)));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            for (int c = 0; c < count; ++c)
                planes[c][static_cast<size_t>(h - 1 - i) * w + j] = Sample(job, j, i, c);
    std::vector<const char*> names = {"R", "G", "B"};
    // The names must follow the plane order filled above, where plane 3 is alpha.
    if (count == 4) names.push_back("A");
    WritePlanes(job, names, Imf::FLOAT, planes);
}

void ThreadHDRISave_cls::WriteHalfY(const HDRISaveJob& job) {
    const int32_t w = job.outputWidth, h = job.outputHeight;
    // The largest finite half is 65504; a sample of 70000 is stored as infinity.
    std::vector<std::vector<half>> planes(1, std::vector<half>(PixelCount(job)));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            planes[0][static_cast<size_t>(h - 1 - i) * w + j] = half(Sample(job, j, i, 0));
    WritePlanes(job, {"Y"}, Imf::HALF, planes);
}

void ThreadHDRISave_cls::WriteDepthY(const HDRISaveJob& job) {
    const int32_t w = job.outputWidth, h = job.outputHeight;
    std::vector<std::vector<float>> planes(1, std::vector<float>(PixelCount(job)));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j) {
            const float d = Sample(job, j, i, 0);
            // Turns window depth into distance from the eye: 2d - 1 is the normalised depth, and
            // the two terms undo the perspective division. With near 1 and far 3 the terms are -3
            // and -2, so d = 0 gives -3 / -3 = 1 and d = 1 gives -3 / -1 = 3.
            planes[0][static_cast<size_t>(h - 1 - i) * w + j] =
                job.projTerm14 / (2.0f * d - 1.0f + job.projTerm10);
        }
    WritePlanes(job, {"Y"}, Imf::FLOAT, planes);
}

bool ThreadHDRISave_cls::WriteJob(const HDRISaveJob& job) {
    if (!job.pixels || job.outputWidth <= 0 || job.outputHeight <= 0 || job.sourceWidth <= 0 ||
        job.sourceHeight <= 0)
        return false;
    // The writers report failure by throwing. Catching everything here lets Entry go on to release
    // the pixels and set the done flag.
    try {
        // One channel is written as half values as they are, or as float distances when the float
        // flag is set; three or four channels choose between half and float colour.
        if (job.channels == 1) {
            if (job.floatOutput == 0)
                WriteHalfY(job);
            else
                WriteDepthY(job);
        } else if (job.channels == 3 || job.channels == 4) {
            if (job.floatOutput == 0)
                WriteRgbaHalf(job);
            else
                WriteRgbFloat(job);
        } else {
            return false;
        }
    } catch (const std::exception& e) {
        LogSaveError(wxString::Format("The EXR file \"%s\" could not be written: %s",
                                      RecordText::Path(job.path), e.what()));
        return false;
    } catch (...) {
        LogSaveError(
            wxString::Format("The EXR file \"%s\" could not be written.", RecordText::Path(job.path)));
        return false;
    }
    return true;
}

wxThread::ExitCode ThreadHDRISave_cls::Entry() {
    mStartNanos = NowNanos();
    if (WriteJob(mJob) && mJob.link.written) mJob.link.written->fetch_add(1);
    if (mJob.link.spare) {
        // The count is in floats, not bytes: 1920 x 1080 with 3 channels gives 6220800.
        mJob.link.spare->count = static_cast<uint64_t>(mJob.sourceWidth) *
                                 static_cast<uint64_t>(mJob.sourceHeight) *
                                 static_cast<uint64_t>(mJob.channels);
        mJob.link.spare->data = std::move(mJob.pixels);
    }
    // Frees the pixels when the slot has no spare to take them.
    mJob.pixels.reset();
    if (mJob.link.writeNanos) mJob.link.writeNanos->fetch_add(NowNanos() - mStartNanos);
    // The release order makes the spare buffer and the counters visible to a thread that reads the
    // flag with acquire, so no shared write may follow this line.
    if (mJob.link.done) mJob.link.done->store(1, std::memory_order_release);
    return nullptr;
}
