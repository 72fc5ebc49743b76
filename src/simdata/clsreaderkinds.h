#pragma once
// The file formats the data readers know, one row each: what tells the format
// (the extension of a volume file, the particle format's "DataType=" value),
// the probe that reads its header before anything is allocated, the maker of
// its read thread, and the memory a described step takes once it is read.
// Adding a format is adding its row here and its reader under readthread/.
// A format no row names has no reader: it is told, never handed to another
// format's reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

class ConfListContainer_cls;
class ParticleFormatDesc_cls;
class ParticleSnap_cls;
class ReadThreadBase_cls;
class StreamlineSnap_cls;
class VolumeSnap_cls;

namespace ReaderKinds {

// Formats of a volume step: told apart by the extension (the text after the
// last dot of the file name, matched exactly), the image-slice stack by the
// object's "ZStack=" choice.
struct VolumeReader {
    const char* name;
    // Up to two extensions; an empty first one for the slice stack.
    const char* extensions[2];
    // A missing file of the row's extension has no reader (a missing ".gz"
    // name keeps the default size): its header cannot tell the format.
    bool needsFile;
    // Reads the header: source kind, size and depth of the step.
    void (*probe)(VolumeSnap_cls& snap, const ConfListContainer_cls& format);
    std::unique_ptr<ReadThreadBase_cls> (*makeReader)(VolumeSnap_cls& snap,
                                                      std::unique_ptr<ConfListContainer_cls> format);
    // Bytes of the step's voxels, from its description.
    int64_t (*estimate)(const VolumeSnap_cls& snap);
};

// Formats of a particle step, told apart by "DataType=".
struct ParticleReader {
    const char* name;
    int32_t dataType;
    // The particle count of a file (-1 when it cannot be used) and its time.
    void (*probe)(const wxString& file, const ParticleFormatDesc_cls& format, int32_t& count, double& time);
    std::unique_ptr<ReadThreadBase_cls> (*makeReader)(ParticleSnap_cls& snap, const wxString& file,
                                                      std::unique_ptr<ParticleFormatDesc_cls> format);
    // Bytes of the arrays of a prepared step.
    int64_t (*estimate)(const ParticleSnap_cls& snap);
};

// The one streamline format: text lines, plain or gzip.
struct StreamlineReader {
    const char* name;
    // The vertex lines of a file; false when it cannot be opened.
    bool (*probe)(const wxString& file, int64_t& lines);
    std::unique_ptr<ReadThreadBase_cls> (*makeReader)(StreamlineSnap_cls& snap,
                                                      std::unique_ptr<ConfListContainer_cls> format);
    int64_t (*estimate)(const StreamlineSnap_cls& snap);
};

// Every row, for those who walk them.
const VolumeReader* VolumeReaders(size_t& count);
const ParticleReader* ParticleReaders(size_t& count);
const StreamlineReader& StreamlineFormat();

// The row of a volume file; null when no reader knows it.
const VolumeReader* FindVolumeReader(const wxString& path, bool imageSlices);
// The row of a "DataType=" value; null when no reader knows it.
const ParticleReader* FindParticleReader(int32_t dataType);

// The extension rows are chosen by: the text after the last dot of the file
// name, empty when the name has none.
wxString ExtensionOf(const wxString& path);

} // namespace ReaderKinds
