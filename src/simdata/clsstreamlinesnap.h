#pragma once
// One time step of a streamline sequence: the vertices of one streamline file
// (position, u, value and line index per vertex) with one ghost vertex at each
// end, and the bookkeeping that decides when the file must be counted, read
// again or replaced by default data.
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"
#include "simdata/clssnapheader.h"

class ConfListContainer_cls;

class StreamlineSnap_cls : public SnapHeader {
public:
    // Vertices given to a step whose file cannot be used (13 lines of 10).
    static constexpr int32_t kDefaultVertices = 130;
    // The most vertices one step holds: positions are indexed with 32-bit
    // integers (three per vertex) throughout the preparation and the drawing.
    static constexpr int32_t kMaxVertices = INT32_MAX / 3;
    // Bytes of one vertex: position, u, value and line index.
    static constexpr int64_t kBytesPerVertex = 24;
    // What the arrays hold after default data.
    static const char* const kNoneTag;

    StreamlineSnap_cls(DataSequence_cls* ownerSeq, int32_t slot);
    // Waits for a read in flight, then frees the arrays.
    ~StreamlineSnap_cls();

    // Sets the file of this step; when it does not exist its gzip twin is
    // taken if that exists.
    void SetPath(const wxString& newPath);
    // Counts the lines of the file and makes the arrays for them. False when
    // the arrays were already prepared for this path, or do not fit. The
    // arrays are charged to the memory account before they are made; a step
    // that does not fit beside what is held makes nothing and sets
    // waitsForRoom, a read-ahead without even trying (the frame that shows
    // the step asks again, and tells when it still does not fit).
    bool Allocate(bool readAhead = false);
    // Bytes the arrays of the step take once made.
    int64_t StepBytes() const { return int64_t(vertexCount) * kBytesPerVertex; }
    // The bytes of a step refused because it is larger than the whole memory
    // limit (0 when it was not): it holds no arrays and shows nothing, and is
    // counted again once the limit holds it.
    int64_t OverLimitBytes() const { return mOverLimitBytes; }
    // Bytes the arrays hold in the memory account.
    int64_t ChargedBytes() const { return mCharge.Bytes(); }
    // Fills the arrays: on a read thread when asynchronous, else here. Waits
    // for a read already running first. True when a read ran or started; the
    // settings copy is then consumed, else it stays with the caller.
    bool ReadData(std::unique_ptr<ConfListContainer_cls>& format, bool asynchronous);
    // Waits for a read in flight, then frees the arrays.
    void FreeData();
    // The information page's text for the step.
    wxString GetInfoText() const;

    // Vertices for a file of the given line count (two ghosts added), or -1
    // when the count is beyond kMaxVertices.
    static int64_t VerticesForLines(int64_t lines);
    // The 130 default vertices: a spiral of 13 lines.
    void FillDefaultData();

    unsigned char fileValid = 0;
    wxString path;
    wxString preparedPath;
    wxString contentTag;
    int32_t vertexCount = 0;
    int32_t allocatedCount = 0;
    int32_t maxIndex = -1;
    std::unique_ptr<float[]> xyz;
    std::unique_ptr<float[]> u;
    std::unique_ptr<float[]> value;
    std::unique_ptr<int32_t[]> lineIndex;
    unsigned char waitsForRoom = 0;

private:
    void MakeArrays();
    MemoryAccount::Charge mCharge;
    int64_t mOverLimitBytes = 0;
};
