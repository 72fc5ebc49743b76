#pragma once
// One step of a volume sequence: its voxel grid (VolumeExporter), the source
// kind its file was found to be (DF3, VDB or image slices), the header reads
// that fix size and depth before any voxel is read, and the start of reads.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsfilesequencedual.h"
#include "modifier/clsvolumedownsize.h"
#include "simdata/clssnapheader.h"
#include "simdata/clsvolumeexporter.h"

class ConfListContainer_cls;
namespace ReaderKinds {
struct VolumeReader;
}

enum VolumeSnapKind : int32_t { VolumeSnapKind_None = -1, VolumeSnapKind_DF3 = 0, VolumeSnapKind_VDB = 1 };

// What showing a step takes, as the object that shows it draws it; the
// object hands it to every read of its steps. The default refuses nothing
// and counts nothing beside the voxels: for voxels wanted for more than
// showing them (an isosurface builds from them, an export writes them).
struct VolumeShowBudget {
    // The texture is made of the step's voxels downsized by it.
    VolumeDownsizing downsizing;
    // "Texture Limit(MB)": a step whose texture passes it is not read; 0
    // refuses none.
    int64_t maxTextureBytes = 0;
    // What showing takes beside the step's voxels, per voxel of the texture:
    // arrays of the texture's depth (the texture, the frame's own copy of
    // downsized or masked voxels) and bytes whatever the depth (a mask, the
    // coloured texture of "Original").
    int32_t depthArrays = 0;
    int32_t bytesPerVoxel = 0;
    // What the object's current frame holds beside its steps (its texture,
    // its own voxels): the frame of another step takes its place.
    int64_t frameHeld = 0;
};

class VolumeSnap_cls : public SnapHeader, public VolumeExporter {
public:
    // The most voxels one step holds (1024^3): a header asking for more is
    // not trusted with memory.
    static constexpr int64_t kMaxVoxels = int64_t(1) << 30;
    // The largest axis of an automatic VDB box.
    static constexpr int32_t kMaxVdbAxis = 1024;
    // The longest path a file can have on this system (PATH_MAX); a longer
    // one names no file.
    static constexpr size_t kMaxPathChars = 4096;
    // The loaded path after default data.
    static const char* const kNoneTag;

    VolumeSnap_cls(DataSequence_cls* ownerSeq, int32_t slot);
    // Waits for a read in flight and for every pin, then frees the buffers.
    ~VolumeSnap_cls();

    void SetFileName(const wxString& newPath) { path = newPath; }
    // Decides source kind, size and depth of the step (its buffer is made by
    // the read); false when neither the path nor the image-sequence flag
    // changed, and the step was not refused for a limit it now fits.
    bool SetPath(const ConfListContainer_cls& format, bool isImageSequence);
    // Makes the buffer of the step's size and depth (zeroed); an empty grid
    // gets none. A read makes it; describing a step allocates nothing. The
    // buffer is charged to the memory account first: false (nothing made,
    // waitsForRoom set) when the charge does not fit beside what is held,
    // for the step a frame shows as for a read-ahead. A step larger than the
    // whole limit never gets here: it was refused when described.
    bool AllocateBuffers();
    // Bytes the step's buffer takes once it is read, from its description.
    int64_t StepBytes() const { return VoxelCount() * (is16 ? 2 : 1); }
    // Waits for a started read and for the preparations holding a pin, then
    // frees both buffers. Not to be called while holding a pin.
    void FreeData();
    // Mode 0 reads on this thread, mode 1 starts a read thread. True when a
    // read ran or started: the settings copy then belongs to the reader; false
    // leaves it with the caller. A read thread (read-ahead) starts only when
    // the step fits under the memory limit beside what is held.
    // A refused step (OverLimitBytes, OverTextureBudget) is not read and
    // holds nothing.
    bool ReadData(std::unique_ptr<ConfListContainer_cls>& format, int32_t mode,
                  const VolumeShowBudget& budget = VolumeShowBudget());
    // The bytes of a step refused when it was described, because its voxels
    // alone pass the whole memory limit; 0 when it was not. Such a step is
    // never read and shows nothing (not default data); the object that
    // shows it tells why. Described again once the limit holds it.
    int64_t OverLimitBytes() const { return mOverLimitBytes; }
    // Voxels of the 3-D texture of the step downsized as the object's
    // prepared frame is; 0 for an empty grid.
    int64_t TextureVoxels(const VolumeDownsizing& downsizing) const;
    // The texture of the described step passes the budget's texture limit:
    // the step is not read and holds nothing.
    bool OverTextureBudget(const VolumeShowBudget& budget) const;
    // What showing the described step takes beside its voxels, as the
    // budget counts it.
    int64_t FrameBytes(const VolumeShowBudget& budget) const;
    // The voxels and that: what showing the step takes from nothing.
    int64_t ShowBytes(const VolumeShowBudget& budget) const { return StepBytes() + FrameBytes(budget); }
    // The information page's text for the step and a probe voxel.
    wxString GetInfoText(int32_t x, int32_t y, int32_t z) const;

    // A frame preparation (possibly on the next-frame thread) pins the steps
    // it was handed before it is started and unpins them when it has ended, so
    // that a release or rescan on the main thread waits for it. False when the
    // buffers are being freed right now (nothing was pinned).
    bool Pin();
    void Unpin();

    // The default pattern: a sine over x in the 8-bit buffer (or its 16-bit
    // equivalent), so that a step without usable data still shows something.
    void FillDefaultData();
    // Fill of a DF3 file that vanished after its header was read: 128 in
    // slices 0 ... 64, 0 above (the 16-bit buffer gets the same level).
    static void FillMissingFile(uint8_t* data8, uint16_t* data16, int32_t nx, int32_t ny, int32_t nz);

    int32_t sliceStepIndex = 0;
    FileSequenceDual_cls sliceNaming;
    wxString path;
    wxString describedPath;
    wxString loadedPath;
    unsigned char imageSequence = 0;
    int32_t sourceKind = VolumeSnapKind_None;
    unsigned char is16 = 0;
    unsigned char floatSource = 0;
    // The header could not be used (too short, too many voxels, no reader for
    // the extension): reads give the default data with a log record. A step
    // refused for memory is not such a step: it shows nothing.
    unsigned char defaultOnly = 0;
    int32_t allocNx = 0, allocNy = 0, allocNz = 0;
    // The format row of the described path; null when no reader knows it.
    const ReaderKinds::VolumeReader* reader = nullptr;
    // Bytes the buffer holds in the memory account (shared or not).
    int64_t ChargedBytes() const { return (data8 || data16) ? mChargedBytes : 0; }
    // The last read found no room for the buffer beside what is held.
    unsigned char waitsForRoom = 0;

    // The header probes of the format rows: source kind, size and depth.
    void ReadDF3Header();
    void ReadDF3GzHeader(const ConfListContainer_cls& format);
    void ReadVDBHeader(const ConfListContainer_cls& format);
    void ReadImageSequenceHeader();

private:
    // A step whose voxels alone pass the whole memory limit is refused
    // (OverLimitBytes); true when it was.
    bool RefuseOverLimit(int64_t bytes);
    void ShowDefaultInstead();
    // Checks a size read from a header; false (with a log record, the 64^3
    // default size and defaultOnly set) when it cannot be used.
    bool AcceptHeaderSize(int64_t x, int64_t y, int64_t z, const char* what);
    void FreeBuffers();
    // A charged buffer of the step's size and depth; false when the account
    // refused it.
    bool MakeBuffer();
    // Before the buffer is written: one that frames or builds share is left
    // to them and a new one made. False when there is no room for it.
    bool OwnBuffer();

    static constexpr int32_t kFreeing = 1 << 30;
    std::atomic<int32_t> mPins{0};
    int64_t mChargedBytes = 0;
    int64_t mOverLimitBytes = 0;
};
