#include "simdata/clsvolumesnap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/clsconflistcontainer.h"
#include "core/clsfileloader.h"
#include "core/clsgzipfilereader.h"
#include "core/clsmemoryaccount.h"
#include "core/clsprogramstate.h"
#include "core/clsrecordtext.h"
#include "platform/clsplatform.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsreaderkinds.h"
#include "simdata/clsreadnotice.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumevdb.h"
#include "simdata/readthread/clsthreadimgseqread.h"
#include "simdata/readthread/clsvolumereadbase.h"

const char* const VolumeSnap_cls::kNoneTag = "None";

namespace {

long long SettingInt(const ConfListContainer_cls& format, const char* key, long long fallback) {
    const ConfItem* item = format.FindItem(key);
    return item ? item->GetInt() : fallback;
}

int32_t BigEndian16(const unsigned char* b) {
    return (int32_t(b[0]) << 8) | int32_t(b[1]);
}

} // namespace

VolumeSnap_cls::VolumeSnap_cls(DataSequence_cls* ownerSeq, int32_t slot)
    : SnapHeader(ownerSeq, DataSequenceKind_Volume, slot) {}

VolumeSnap_cls::~VolumeSnap_cls() {
    FreeData();
}

bool VolumeSnap_cls::AcceptHeaderSize(int64_t x, int64_t y, int64_t z, const char* what) {
    // Checked factor by factor: three 32-bit sizes can overflow even 64 bits.
    const bool fits =
        x >= 0 && y >= 0 && z >= 0 &&
        (x == 0 || y == 0 || z == 0 || (x <= kMaxVoxels && y <= kMaxVoxels / x && z <= kMaxVoxels / (x * y)));
    if (fits) {
        nx = static_cast<int32_t>(x);
        ny = static_cast<int32_t>(y);
        nz = static_cast<int32_t>(z);
        return true;
    }
    wxLogWarning(
        "Volume %s: %s %lld x %lld x %lld cannot be used (at most %lld voxels); default data is shown",
        RecordText::Path(path), what, static_cast<long long>(x), static_cast<long long>(y),
        static_cast<long long>(z), static_cast<long long>(kMaxVoxels));
    ShowDefaultInstead();
    return false;
}

void VolumeSnap_cls::ShowDefaultInstead() {
    nx = ny = nz = 64;
    is16 = floatSource = 0;
    defaultOnly = 1;
}

bool VolumeSnap_cls::RefuseOverLimit(int64_t bytes) {
    if (bytes <= MemoryAccount::LimitBytes()) return false;
    mOverLimitBytes = bytes;
    return true;
}

int64_t VolumeSnap_cls::TextureVoxels(const VolumeDownsizing& downsizing) const {
    if (VoxelCount() == 0) return 0;
    return int64_t(downsizing.Axis(0, nx)) * downsizing.Axis(1, ny) * downsizing.Axis(2, nz);
}

bool VolumeSnap_cls::OverTextureBudget(const VolumeShowBudget& budget) const {
    return budget.maxTextureBytes > 0 &&
           TextureVoxels(budget.downsizing) * (is16 ? 2 : 1) > budget.maxTextureBytes;
}

int64_t VolumeSnap_cls::FrameBytes(const VolumeShowBudget& budget) const {
    const int64_t perVoxel = int64_t(budget.depthArrays) * (is16 ? 2 : 1) + budget.bytesPerVoxel;
    return TextureVoxels(budget.downsizing) * perVoxel;
}

bool VolumeSnap_cls::SetPath(const ConfListContainer_cls& format, bool isImageSequence) {
    const unsigned char flag = isImageSequence ? 1 : 0;
    // A step refused for the limit is looked at again once the limit holds it.
    const bool refusalLifted = mOverLimitBytes > 0 && mOverLimitBytes <= MemoryAccount::LimitBytes();
    if (describedPath == path && imageSequence == flag && !refusalLifted) return false;
    imageSequence = flag;
    defaultOnly = 0;
    mOverLimitBytes = 0;
    reader = ReaderKinds::FindVolumeReader(path, flag != 0);
    if (!flag) nx = ny = nz = 64;
    if (path.length() > kMaxPathChars) {
        // No file can have such a name: it is told once, by its start, and
        // never handed to the file system, the reader or the log again
        // (each of which costs seconds a frame for a path of a megabyte).
        wxLogWarning("Volume path of %zu characters (\"%s...\") is longer than a file path can be; default "
                     "data is shown",
                     path.length(), RecordText::Path(path.Left(80)));
        reader = nullptr;
        if (!flag) nx = ny = nz = 64;
        sourceKind = VolumeSnapKind_None;
        is16 = floatSource = 0;
        defaultOnly = 1;
    } else if (reader && reader->needsFile && !wxFileExists(path)) {
        wxLogWarning("Volume file not found: %s; default data is shown", RecordText::Path(path));
        reader = nullptr;
        sourceKind = VolumeSnapKind_None;
        is16 = floatSource = 0;
        defaultOnly = 1;
    } else if (reader) {
        reader->probe(*this, format);
        // Refused before anything is allocated: a step larger than the whole
        // limit could never be held within it.
        if (!defaultOnly && mOverLimitBytes == 0) RefuseOverLimit(reader->estimate(*this));
    } else {
        // No reader for it: the step shows the default data, and the format
        // is told once for the sequence, not once for every step.
        sourceKind = VolumeSnapKind_None;
        is16 = floatSource = 0;
        defaultOnly = 1;
        const wxString ext = ReaderKinds::ExtensionOf(path);
        VolumeSequence_cls* seq = static_cast<VolumeSequence_cls*>(owner);
        if (path != kNoneTag && (!seq || seq->FirstWithoutReader(ext)))
            wxLogWarning("No reader for volume file %s (extension \"%s\"); default data is shown",
                         RecordText::Path(path), ext);
    }
    describedPath = path;
    return true;
}

void VolumeSnap_cls::ReadDF3Header() {
    sourceKind = VolumeSnapKind_DF3;
    std::FILE* f = OpenFileForReading(path);
    if (!f) {
        // The read fills its own pattern for a missing file.
        is16 = floatSource = 0;
        return;
    }
    unsigned char header[6];
    const size_t got = std::fread(header, 1, 6, f);
    int64_t length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = static_cast<int64_t>(std::ftell(f));
    std::fclose(f);
    if (got < 6) {
        wxLogWarning("Volume file %s is shorter than the 6-byte DF3 header; default data is shown",
                     RecordText::Path(path));
        ShowDefaultInstead();
        return;
    }
    const int64_t x = BigEndian16(header), y = BigEndian16(header + 2), z = BigEndian16(header + 4);
    if (!AcceptHeaderSize(x, y, z, "DF3 header size")) return;
    const int64_t n = x * y * z;
    is16 = floatSource = 0;
    if (length == 4 * n + 6) {
        is16 = floatSource = 1;
    } else if (length == 2 * n + 6) {
        is16 = 1;
    }
}

void VolumeSnap_cls::ReadDF3GzHeader(const ConfListContainer_cls& format) {
    sourceKind = VolumeSnapKind_DF3;
    const long long d = SettingInt(format, "DF3GZBitType=", 0);
    // Through the stream every gzip reader uses, inflated no further than the
    // header: empty members, a header spread over members and whatever the
    // members' own headers carry read as they do for the voxels.
    unsigned char header[6];
    GzipFileReader in;
    bool missing = false;
    int64_t got = -1;
    if (in.Open(path, &missing)) {
        in.LeaveFailureToCaller();
        got = in.Read(header, 6);
    }
    if (got < 6) {
        if (in.Broken())
            wxLogWarning("Volume file %s: %s before the 6-byte DF3 header ends; default data is shown",
                         RecordText::Path(path), in.FailureText());
        else if (got < 0)
            wxLogWarning("Volume file cannot be opened: %s; default data is shown", RecordText::Path(path));
        else
            wxLogWarning("Volume file %s is shorter than the 6-byte DF3 header; default data is shown",
                         RecordText::Path(path));
        ShowDefaultInstead();
    } else if (AcceptHeaderSize(BigEndian16(header), BigEndian16(header + 2), BigEndian16(header + 4),
                                "DF3 header size")) {
        if (d == VolumeFormat_cls::Gz_Byte) {
            is16 = floatSource = 0;
        } else if (d == VolumeFormat_cls::Gz_Short) {
            is16 = 1;
            floatSource = 0;
        } else if (d == VolumeFormat_cls::Gz_Float) {
            is16 = floatSource = 1;
        }
    }
    describedPath = path;
}

void VolumeSnap_cls::ReadVDBHeader(const ConfListContainer_cls& format) {
    sourceKind = VolumeSnapKind_VDB;
    is16 = floatSource = 0; // VDB steps are always 8-bit
    std::vector<int32_t> box;
    if (const ConfItem* item = format.FindItem("VDBBoxSize=")) box = item->GetIntVector();
    box.resize(3, 0);
    int64_t size[3] = {box[0], box[1], box[2]};
    if (size[0] == 0 || size[1] == 0 || size[2] == 0) {
        const ConfItem* nameItem = format.FindItem("VDBGridName=");
        const wxString gridName = nameItem ? nameItem->mValue : wxString("density");
        // The bounds need the active voxels only; the read thread takes the values.
        VolumeVdb::Bounds bounds;
        if (VolumeVdb::Shared().ReadBounds(path, gridName, bounds)) {
            // Voxels and tiles over their whole extent; min and max inclusive.
            if (bounds.empty) {
                wxLogWarning("VDB grid \"%s\" of %s has no active value; the configured box is used",
                             gridName, RecordText::Path(path));
            } else {
                bool capped = false;
                for (int a = 0; a < 3; ++a) {
                    size[a] = static_cast<int64_t>(bounds.max[a]) - bounds.min[a] + 1;
                    if (size[a] > kMaxVdbAxis) {
                        size[a] = kMaxVdbAxis;
                        capped = true;
                    }
                }
                if (capped)
                    wxLogWarning(
                        "VDB grid of %s spans more than %d voxels on an axis; the box is cut to %lld x "
                        "%lld x %lld",
                        RecordText::Path(path), kMaxVdbAxis, static_cast<long long>(size[0]),
                        static_cast<long long>(size[1]), static_cast<long long>(size[2]));
                ox = -static_cast<int64_t>(bounds.min[0]);
                oy = -static_cast<int64_t>(bounds.min[1]);
                oz = -static_cast<int64_t>(bounds.min[2]);
            }
        }
    }
    AcceptHeaderSize(size[0], size[1], size[2], "VDB box");
}

void VolumeSnap_cls::ReadImageSequenceHeader() {
    if (path.empty()) {
        // The slice naming names no file for this path: told by the path as
        // it was given, the only name there is.
        wxLogWarning("Volume slices %s: no slice file can be named from this path (it needs a slice number, "
                     "and at most a step number before it)",
                     RecordText::Path(sliceNaming.mPath));
        nx = ny = nz = 128;
        is16 = 0;
        describedPath = path;
        return;
    }
    // A stack whose first slice states a size beyond the voxel limit is
    // refused before anything is decoded: unpacking it only to refuse it
    // would stall the program and take gigabytes.
    int64_t statedW = 0, statedH = 0;
    if (ThreadImgSeqRead::ReadStatedSlice(path, statedW, statedH)) {
        sliceNaming.CalcMaxOffsetZ(sliceStepIndex);
        if (!AcceptHeaderSize(statedW, statedH, std::max(sliceNaming.mFileCountZ, 0), "slice stack") ||
            RefuseOverLimit(VoxelCount())) {
            describedPath = path;
            return;
        }
    }
    wxImage high, low;
    if (ThreadImgSeqRead::LoadSlice(path, high, low)) {
        sliceNaming.CalcMaxOffsetZ(sliceStepIndex);
        AcceptHeaderSize(high.GetWidth(), high.GetHeight(), std::max(sliceNaming.mFileCountZ, 0),
                         "slice stack");
        is16 = low.IsOk() ? 1 : 0;
    } else {
        wxLogWarning("Volume slice %s cannot be read", RecordText::Path(path));
        nx = ny = nz = 128;
        is16 = 0;
    }
    describedPath = path;
}

bool VolumeSnap_cls::AllocateBuffers() {
    const bool sameSize = nx == allocNx && ny == allocNy && nz == allocNz;
    const bool sameDepth = is16 ? (data16 && !data8) : (data8 && !data16);
    // Size or depth changed: the old buffer goes, after any read into it.
    if (!sameSize || !sameDepth) FreeData();
    waitsForRoom = 0;
    const int64_t n = VoxelCount();
    if (n > 0 && !data8 && !data16 && !MakeBuffer()) return false;
    allocNx = nx;
    allocNy = ny;
    allocNz = nz;
    return true;
}

bool VolumeSnap_cls::MakeBuffer() {
    const int64_t n = VoxelCount();
    // Asked of the account before anything is made, for the step a frame
    // shows as for a read-ahead: a step that does not fit beside what is
    // held is not made.
    const int64_t bytes = StepBytes();
    MemoryAccount::Charge charge;
    if (!charge.Add(bytes)) {
        waitsForRoom = 1;
        return false;
    }
    if (is16)
        data16 = MakeVoxels<uint16_t>(n, true, std::move(charge));
    else
        data8 = MakeVoxels<uint8_t>(n, true, std::move(charge));
    mChargedBytes = bytes;
    if (!data8 && !data16) {
        wxLogWarning("Not enough memory for the %d x %d x %d voxels of %s", nx, ny, nz,
                     RecordText::Path(path));
        mChargedBytes = 0;
        nx = ny = nz = 0;
    }
    return true;
}

bool VolumeSnap_cls::OwnBuffer() {
    // Frames or builds hold the voxels read before: they keep them, and this
    // step reads into a buffer of its own.
    if (data8.use_count() <= 1 && data16.use_count() <= 1) return true;
    data8.reset();
    data16.reset();
    mChargedBytes = 0;
    loadedPath.clear();
    return MakeBuffer();
}

bool VolumeSnap_cls::Pin() {
    int32_t v = mPins.load(std::memory_order_acquire);
    for (;;) {
        if (v & kFreeing) return false;
        if (mPins.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return true;
    }
}

void VolumeSnap_cls::Unpin() {
    mPins.fetch_sub(1, std::memory_order_release);
}

void VolumeSnap_cls::FreeData() {
    WaitForRead();
    for (int32_t idle = 0; !mPins.compare_exchange_weak(idle, kFreeing, std::memory_order_acq_rel); idle = 0)
        wxMilliSleep(1);
    FreeBuffers();
    readRequested = 0;
    loaded.store(0, std::memory_order_relaxed);
    mPins.store(0, std::memory_order_release);
}

void VolumeSnap_cls::FreeBuffers() {
    // Frames sharing the voxels keep them, with their charge, until they let go.
    data8.reset();
    data16.reset();
    mChargedBytes = 0;
    allocNx = allocNy = allocNz = 0;
    // The buffers' content is gone: the next read of any path must run.
    loadedPath.clear();
}

void VolumeSnap_cls::FillDefaultData() {
    const int64_t n = VoxelCount();
    if (n <= 0) return;
    const size_t w = static_cast<size_t>(nx);
    std::vector<uint8_t> row(w);
    for (size_t x = 0; x < w; ++x) {
        const float f =
            static_cast<float>(0.5 + 0.5 * std::sin(2.0 * 3.14159 * static_cast<double>(x) / nx + 1.570795));
        row[x] = static_cast<uint8_t>(254.0f * f + 1.0f);
    }
    for (size_t at = 0; at < static_cast<size_t>(n); at += w)
        for (size_t x = 0; x < w; ++x) {
            if (data8) data8[at + x] = row[x];
            if (data16) data16[at + x] = static_cast<uint16_t>(row[x] * 257);
        }
}

void VolumeSnap_cls::FillMissingFile(uint8_t* data8, uint16_t* data16, int32_t nx, int32_t ny, int32_t nz) {
    if (nx <= 0 || ny <= 0 || nz <= 0) return;
    const size_t slice = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    for (int32_t z = 0; z < nz; ++z) {
        const uint8_t v = z <= 64 ? 128 : 0;
        const size_t at = slice * static_cast<size_t>(z);
        if (data8) std::fill(data8 + at, data8 + at + slice, v);
        if (data16) std::fill(data16 + at, data16 + at + slice, static_cast<uint16_t>(v << 8));
    }
}

bool VolumeSnap_cls::ReadData(std::unique_ptr<ConfListContainer_cls>& format, int32_t mode,
                              const VolumeShowBudget& budget) {
    WaitForRead();
    if (mOverLimitBytes > 0 || OverTextureBudget(budget)) {
        // Refused: nothing is read and nothing of an earlier read kept, so
        // that nothing passes for its data.
        waitsForRoom = 0;
        if (data8 || data16) FreeData();
        return false;
    }
    // The buffer is made when the step is read, not when it is described:
    // describing the steps ahead must not take their memory. A step that
    // does not fit beside what is held is not read (waitsForRoom).
    if (!AllocateBuffers()) return false;
    // An empty grid (no file, no active value) holds nothing and draws nothing.
    if (VoxelCount() == 0) return false;
    if (is16 && !data16) {
        wxLogMessage("mpData_ushort == NULL (VolumeSnap_cls::ReadData)");
        return false;
    }
    if (!is16 && !data8) {
        wxLogMessage("mpData_uchar == NULL (VolumeSnap_cls::ReadData)");
        return false;
    }
    if (IsLoaded() && loadedPath == path) return false;
    if (path == kNoneTag || defaultOnly) {
        // The header read has logged why.
        if (loadedPath != path) {
            if (!OwnBuffer() || VoxelCount() == 0) return false;
            SetDebugInfoText(wxString::Format("DefultData Setted:%d:%d:%d", nx, ny, nz));
            FillDefaultData();
            loadedPath = path;
        }
        return false;
    }
    if (path.empty() || sliceStepIndex < 0 || !format) return false;
    if (!reader) return false;
    if (!OwnBuffer() || VoxelCount() == 0) return false;
    const wxString reading = wxFileName(path).GetFullName() + " Reading";
    if (mode == 0) ReadNotice_cls::ShowStatus(reading);

    readRequested = 1;
    loaded.store(0, std::memory_order_relaxed);
    wxLogMessage("%s:: Read Start :: index = %d", RecordText::Path(path), step);
    std::unique_ptr<ReadThreadBase_cls> thread = reader->makeReader(*this, std::move(format));
    loadedPath = path;
    ReadThreadBase_cls::Launch(std::move(thread), mode == 1);
    // Read by now: the status bar no longer says it is being read.
    if (mode == 0) ReadNotice_cls::WithdrawStatus(reading);
    return true;
}

wxString VolumeSnap_cls::GetInfoText(int32_t x, int32_t y, int32_t z) const {
    wxString t;
    t << describedPath << "\n" << wxFileName(describedPath).GetFullName() << "\n";
    t << nx << " x " << ny << " x " << nz << "\n";
    t << (is16 ? "16bit" : "8bit") << "\n";
    if (x < 0 || y < 0 || z < 0 || x >= allocNx || y >= allocNy || z >= allocNz) {
        t << "-\n";
        return t;
    }
    t << "raw value: ";
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(allocNx) *
                                                  (static_cast<size_t>(y) + static_cast<size_t>(allocNy) * z);
    if (data16)
        t << static_cast<int>(data16[i]) << "\n";
    else if (data8)
        t << static_cast<int>(data8[i]) << "\n";
    return t;
}
