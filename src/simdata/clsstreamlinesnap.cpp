#include "simdata/clsstreamlinesnap.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "core/clsrecordtext.h"
#include "platform/clsplatform.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsreaderkinds.h"
#include "simdata/readthread/clsreadthreadbase.h"

const char* const StreamlineSnap_cls::kNoneTag = "None";

namespace {

template <class T> std::unique_ptr<T[]> MakeStreamArray(int64_t n) {
    // Zeroed: no vertex is ever drawn from old memory.
    return Platform::NewLargeArray<T>(static_cast<size_t>(n), true);
}

} // namespace

StreamlineSnap_cls::StreamlineSnap_cls(DataSequence_cls* ownerSeq, int32_t slot)
    : SnapHeader(ownerSeq, DataSequenceKind_Streamline, slot) {}

StreamlineSnap_cls::~StreamlineSnap_cls() {
    FreeData();
}

void StreamlineSnap_cls::SetPath(const wxString& newPath) {
    path = newPath;
    if (wxFileExists(path)) return;
    wxString alt;
    if (path.AfterLast('.') != "gz" || !path.Contains("."))
        alt = path + ".gz";
    else
        alt = path.Left(path.length() - 3);
    if (wxFileExists(alt)) path = alt;
}

int64_t StreamlineSnap_cls::VerticesForLines(int64_t lines) {
    if (lines < 0 || lines > int64_t(kMaxVertices) - 2) return -1;
    return lines + 2;
}

bool StreamlineSnap_cls::Allocate(bool readAhead) {
    // A step refused for the whole limit is counted again once the limit holds it.
    const bool refusalLifted = mOverLimitBytes > 0 && mOverLimitBytes <= MemoryAccount::LimitBytes();
    if (preparedPath == path && !refusalLifted) {
        // Counted before, its arrays left for want of room.
        if (!waitsForRoom) return false;
        if (readAhead && !MemoryAccount::Fits(int64_t(vertexCount) * kBytesPerVertex)) return false;
        waitsForRoom = 0;
        MakeArrays();
        return waitsForRoom == 0;
    }
    int64_t lines = 0;
    ReaderKinds::StreamlineFormat().probe(path, lines);
    preparedPath = path;
    fileValid = 1;
    if (lines <= 1) {
        fileValid = 0;
        lines = kDefaultVertices - 2;
    }
    int64_t n = VerticesForLines(lines);
    if (n < 0) {
        wxLogWarning(
            "Streamline file %s has %lld lines, more than the %d vertices a step can hold; the first "
            "%d are read",
            RecordText::Path(path), static_cast<long long>(lines), kMaxVertices - 2, kMaxVertices - 2);
        n = kMaxVertices;
    }
    // One step larger than the whole memory limit could never be kept within
    // it: it is refused before anything is allocated for it, and holds and
    // shows nothing (no default lines pass for its data).
    const int64_t stepBytes = n * kBytesPerVertex;
    mOverLimitBytes = 0;
    waitsForRoom = 0;
    if (fileValid && stepBytes > MemoryAccount::LimitBytes()) {
        MemoryAccount::TellRefused(
            "Streamline " + RecordText::Step(
                                step, path, wxString::Format("%lld vertices", static_cast<long long>(n - 2))),
            stepBytes);
        fileValid = 0;
        mOverLimitBytes = stepBytes;
        vertexCount = 0;
        FreeData();
        return false;
    }
    vertexCount = static_cast<int32_t>(n);
    // A read-ahead takes only the room the limit leaves; the step is made
    // when it is asked for.
    if (readAhead && fileValid && vertexCount != allocatedCount &&
        !MemoryAccount::Fits(int64_t(vertexCount) * kBytesPerVertex)) {
        waitsForRoom = 1;
        return false;
    }
    MakeArrays();
    return waitsForRoom == 0;
}

void StreamlineSnap_cls::MakeArrays() {
    if (vertexCount != allocatedCount) FreeData();
    if (xyz) return;
    // Asked of the account before anything is made, for the shown step as
    // for a read-ahead: a step that does not fit beside what is held is not
    // made, and waits for room.
    const int64_t bytes = int64_t(vertexCount) * kBytesPerVertex;
    if (!mCharge.Add(bytes)) {
        waitsForRoom = 1;
        return;
    }
    xyz = MakeStreamArray<float>(3 * int64_t(vertexCount));
    u = MakeStreamArray<float>(vertexCount);
    value = MakeStreamArray<float>(vertexCount);
    lineIndex = MakeStreamArray<int32_t>(vertexCount);
    if (!xyz || !u || !value || !lineIndex) {
        wxLogWarning("Not enough memory for the %d vertices of %s; default data is shown", vertexCount,
                     RecordText::Path(path));
        fileValid = 0;
        vertexCount = kDefaultVertices;
        mCharge.Reset();
        xyz.reset();
        u.reset();
        value.reset();
        lineIndex.reset();
        if (!mCharge.Add(int64_t(vertexCount) * kBytesPerVertex)) {
            allocatedCount = 0;
            return;
        }
        xyz = MakeStreamArray<float>(3 * int64_t(vertexCount));
        u = MakeStreamArray<float>(vertexCount);
        value = MakeStreamArray<float>(vertexCount);
        lineIndex = MakeStreamArray<int32_t>(vertexCount);
    }
    allocatedCount = vertexCount;
    maxIndex = -1;
}

void StreamlineSnap_cls::FreeData() {
    WaitForRead();
    xyz.reset();
    u.reset();
    value.reset();
    lineIndex.reset();
    mCharge.Reset();
    allocatedCount = 0;
    readRequested = 0;
    loaded.store(0, std::memory_order_relaxed);
    // The arrays' content is gone: the next read of any path must run.
    contentTag.clear();
}

void StreamlineSnap_cls::FillDefaultData() {
    const int32_t n = std::min(vertexCount, allocatedCount);
    for (int32_t j = 0; j < n; ++j) {
        const double a = 0.1 * j;
        xyz[3 * j] = static_cast<float>(std::sin(a));
        xyz[3 * j + 1] = static_cast<float>(std::cos(a));
        xyz[3 * j + 2] = static_cast<float>(0.25 * a);
        u[j] = static_cast<float>(j / 10.0);
        value[j] = static_cast<float>(j / 10.0);
        lineIndex[j] = j / 10;
    }
}

bool StreamlineSnap_cls::ReadData(std::unique_ptr<ConfListContainer_cls>& format, bool asynchronous) {
    // A read already running fills these arrays: it finishes first, so that
    // no two reads write them at once and the frame sees a complete step.
    WaitForRead();
    if (!xyz || !u || !value || !lineIndex) return false;
    if (IsLoaded() && contentTag == path) return false;
    if (!fileValid) {
        if (contentTag == kNoneTag) return false;
        FillDefaultData();
        contentTag = kNoneTag;
        return false;
    }
    readRequested = 1;
    loaded.store(0, std::memory_order_relaxed);
    std::unique_ptr<ReadThreadBase_cls> reader =
        ReaderKinds::StreamlineFormat().makeReader(*this, std::move(format));
    contentTag = path;
    ReadThreadBase_cls::Launch(std::move(reader), asynchronous);
    return true;
}

wxString StreamlineSnap_cls::GetInfoText() const {
    wxString t;
    t << preparedPath << "\n" << wxFileName(preparedPath).GetFullName() << "\n";
    t << "vertexNum = " << vertexCount << "\n";
    t << "maxIndex = " << maxIndex << "\n";
    return t;
}
