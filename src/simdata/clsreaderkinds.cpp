/*
 * Two constant tables and one single row tie each data format to the functions that probe its
 * files, make its read thread and estimate its memory. A caller finds a row by extension, slice
 * choice or data type and then calls through the row's function pointers, so it needs no knowledge
 * of the concrete reader classes. The templates and small wrappers at the top give readers and
 * record methods the exact signatures the rows demand. The tables hold no per-file state.
 */
#include "simdata/clsreaderkinds.h"

#include <cstdio>

#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "core/clsrecordtext.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/readthread/clsparticleasciiread.h"
#include "simdata/readthread/clsparticlebinaryread.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clsthreaddf3read.h"
#include "simdata/readthread/clsthreadimgseqread.h"
#include "simdata/readthread/clsthreadstreamlineasciiread.h"
#include "simdata/readthread/clsthreadvdbread.h"

namespace ReaderKinds {

namespace {

// Each instantiation has the signature of VolumeReader::makeReader whatever the reader type, so
// its address can stand in a row. The format is taken by value: the caller gives up its copy.
template <class Reader>
std::unique_ptr<ReadThreadBase_cls> MakeVolumeReader(VolumeSnap_cls& snap,
                                                     std::unique_ptr<ConfListContainer_cls> format) {
    return std::make_unique<Reader>(snap, std::move(format));
}

template <class Reader>
std::unique_ptr<ReadThreadBase_cls> MakeParticleReader(ParticleSnap_cls& snap, const wxString& file,
                                                       std::unique_ptr<ParticleFormatDesc_cls> format) {
    return std::make_unique<Reader>(&snap, file, std::move(format));
}

int64_t VolumeBytes(const VolumeSnap_cls& snap) {
    return snap.StepBytes();
}

int64_t ParticleBytes(const ParticleSnap_cls& snap) {
    return snap.StepBytes();
}

int64_t StreamlineBytes(const StreamlineSnap_cls& snap) {
    // The vertex count is widened first, so the product is formed in 64 bits.
    return int64_t(snap.vertexCount) * StreamlineSnap_cls::kBytesPerVertex;
}

// A file that opens but has no filled line gives true with 0 lines, which keeps it apart from a
// failed open: false with 0.
bool CountStreamlineLines(const wxString& file, int64_t& lines) {
    lines = 0;
    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult r = in.Open(file, true, ReadFileStream_cls::Content::Text);
    // Blank lines hold no vertex: a file of nothing but line ends gets no
    // arrays for them.
    if (r == ReadFileStream_cls::Open_Ok) {
        lines = in.CountRemainingFilledLines();
        return true;
    }
    // Results that IsTold covers were reported already; only the others are logged here, and both
    // return false.
    if (!ReadFileStream_cls::IsTold(r)) {
        std::fputs("Read Header Fails!!\n", stdout);
        // Told once per path: a path is prepared once until it changes.
        if (r == ReadFileStream_cls::Open_Missing)
            wxLogWarning("Streamline file not found: %s; default data is shown", RecordText::Path(file));
        else
            wxLogWarning("Streamline file cannot be opened: %s; default data is shown",
                         RecordText::Path(file));
    }
    return false;
}

// The gzip row comes first: a ".gz" name that exists is a gzip DF3 file
// whatever precedes its extension.
const VolumeReader kVolumeReaders[] = {
    {"DF3 (gzip)",
     {"gz", nullptr},
     true,
     [](VolumeSnap_cls& s, const ConfListContainer_cls& f) { s.ReadDF3GzHeader(f); },
     MakeVolumeReader<ThreadDF3Read>,
     VolumeBytes},
    {"DF3",
     {"df3", "DF3"},
     false,
     [](VolumeSnap_cls& s, const ConfListContainer_cls&) { s.ReadDF3Header(); },
     MakeVolumeReader<ThreadDF3Read>,
     VolumeBytes},
    {"VDB",
     {"vdb", "VDB"},
     false,
     [](VolumeSnap_cls& s, const ConfListContainer_cls& f) { s.ReadVDBHeader(f); },
     MakeVolumeReader<ThreadVDBRead>,
     VolumeBytes},
    {"Image slices",
     {"", nullptr},
     false,
     [](VolumeSnap_cls& s, const ConfListContainer_cls&) { s.ReadImageSequenceHeader(); },
     MakeVolumeReader<ThreadImgSeqRead>,
     VolumeBytes},
};

const ParticleReader kParticleReaders[] = {
    {"Particle text", kParticleDataText, ParticleSnap_cls::ProbeText,
     MakeParticleReader<ThreadParticleAsciiRead>, ParticleBytes},
    {"Particle binary", kParticleDataBinary, ParticleSnap_cls::ProbeBinary,
     MakeParticleReader<ThreadParticleBinaryRead>, ParticleBytes},
};

// The lambda spells out its return type: make_unique yields a pointer to the derived reader, and a
// lambda returning that would not convert to the row's function pointer.
const StreamlineReader kStreamlineReader = {
    "Streamline text", CountStreamlineLines,
    [](StreamlineSnap_cls& s,
       std::unique_ptr<ConfListContainer_cls> f) -> std::unique_ptr<ReadThreadBase_cls> {
        return std::make_unique<ThreadStreamlineAsciiRead>(s, std::move(f));
    },
    StreamlineBytes};

// The first extension is dereferenced unchecked, so no row may have a null there; only the second
// slot may be null.
bool IsSliceRow(const VolumeReader& row) {
    return row.extensions[0][0] == '\0';
}

} // namespace

const VolumeReader* VolumeReaders(size_t& count) {
    count = sizeof(kVolumeReaders) / sizeof(kVolumeReaders[0]);
    return kVolumeReaders;
}

const ParticleReader* ParticleReaders(size_t& count) {
    count = sizeof(kParticleReaders) / sizeof(kParticleReaders[0]);
    return kParticleReaders;
}

const StreamlineReader& StreamlineFormat() {
    return kStreamlineReader;
}

wxString ExtensionOf(const wxString& path) {
    // Only the file name counts: a dot in a folder name is no extension.
    const size_t sep = path.find_last_of(wxString("/"));
    const size_t dot = path.find_last_of('.');
    // In "/data.v2/smoke" the last dot is at 5 and the last slash at 8, so the result is empty;
    // "smoke.df3.gz" gives "gz".
    if (dot == wxString::npos || (sep != wxString::npos && dot < sep)) return wxString();
    return path.Mid(dot + 1);
}

// The slice choice overrides the extension: with imageSlices set, even a ".vdb" path gets the
// slice row.
const VolumeReader* FindVolumeReader(const wxString& path, bool imageSlices) {
    const wxString ext = imageSlices ? wxString() : ExtensionOf(path);
    for (const VolumeReader& row : kVolumeReaders) {
        if (IsSliceRow(row)) {
            if (imageSlices) return &row;
            // Without this skip, a path that has no extension would equal the slice row's empty
            // one and be read as image slices.
            continue;
        }
        if (imageSlices) continue;
        for (const char* e : row.extensions)
            if (e && ext == e) return &row;
    }
    return nullptr;
}

const ParticleReader* FindParticleReader(int32_t dataType) {
    for (const ParticleReader& row : kParticleReaders)
        if (row.dataType == dataType) return &row;
    return nullptr;
}

} // namespace ReaderKinds
