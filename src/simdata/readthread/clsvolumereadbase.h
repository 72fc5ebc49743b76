#pragma once
// What the volume readers share: the destinations copied from the step (size,
// offsets, buffers), the settings copy they own, and the read-thread protocol
// around the body.
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>
#include <wx/thread.h>

class ConfListContainer_cls;
class DataSequence_cls;
class VolumeSnap_cls;

class VolumeReadBase_cls : public wxThread {
public:
    VolumeReadBase_cls(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);
    ~VolumeReadBase_cls() override;

    // Asynchronous start: counts the read in the sequence's reads in flight
    // and runs the detached thread, which deletes itself. Without a thread the
    // protocol runs here. The object must not be touched afterwards.
    void Start();
    // Synchronous read: the body here, then the object is deleted and the
    // step marked loaded.
    void RunHere();

    // Fills the buffers; callable on any thread.
    virtual void ReadBody() = 0;

    std::atomic<unsigned char>* loadedFlag;
    DataSequence_cls* sequence;
    std::unique_ptr<ConfListContainer_cls> format;
    int32_t nx, ny, nz, ox, oy, oz;
    uint8_t* data8;
    uint16_t* data16;
    wxString path;

protected:
    ExitCode Entry() override;
    int64_t VoxelCount() const { return static_cast<int64_t>(nx) * ny * nz; }
};
