// The particle readers: an input is a particle format block (the settings
// list a particle object writes), one zero byte, and the bytes of a data file.
// The file is read synchronously with the text or the binary reader, as the
// format says; data that starts like gzip is read as a ".gz" file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <wx/string.h>

#include "common/particlefiles.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "fuzz/fuzzsupport.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"

namespace {

// One seed's format settings. dataType chooses text (0) or binary (1) and so decides which of the
// format's two body lists receives body; the header names go to the one header list either way.
struct Layout {
    int dataType;
    int direction;
    bool presort;
    std::initializer_list<const char*> header;
    std::initializer_list<const char*> body;
};

// Clearing first makes the list hold exactly these names, whatever the format object put there
// when it was made.
void SetList(wxArrayString& list, std::initializer_list<const char*> names) {
    list.clear();
    for (const char* n : names)
        list.Add(n);
}

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    fuzz::Globals globals;
    const Layout layouts[] = {
        {1, 0, false, {"ParticleNumber", "Time"}, {"XYZ(float)", "Type(int)", "Size(float)"}},
        {1,
         0,
         true,
         {"ParticleNumber", "Dummyx3", "Time"},
         {"XYZ(float)", "VXVYVZ(float)", "ID(int)", "Dummy(4byte)", "ID(long long)", "Value0(float)"}},
        {1,
         1,
         false,
         {"Time", "ParticleNumber"},
         {"XYZ(float)", "Size(float)", "Dummyx3(12byte)", "ID(int)"}},
        {0, 0, false, {"ParticleNumber", "Time"}, {"XYZ", "Type", "Size", "ID", "Value1"}},
        {0, 0, true, {"Time"}, {"Z", "X", "VY", "Y", "Dummyx3", "ID(long long)"}},
        {0, 1, false, {"Time", "ParticleNumber"}, {"XYZ", "VXVYVZ", "Dummyx10", "ID", "Value2"}},
    };
    // Goes up by one per layout, so the six layouts pass 1 to 6 to RandomParticles.
    unsigned rng = 1;
    for (const Layout& l : layouts) {
        ParticleFormat_cls fmt(nullptr, "P");
        fmt.mDataType.SetValue(l.dataType ? "1" : "0");
        fmt.mArrayDirection.SetValue(l.direction ? "1" : "0");
        fmt.mPreSortByID.SetValue(l.presort ? "1" : "0");
        fmt.mRemoveDupli.SetValue(l.presort ? "1" : "0");
        SetList(fmt.mHeaderList, l.header);
        SetList(l.dataType ? fmt.mBodyBinaryList : fmt.mBodyAsciiList, l.body);
        // Assigned only after every setting and list is in place, because the file bytes below are
        // laid out from desc while the block is written from fmt; both halves of a seed must
        // describe the same format.
        ParticleFormatDesc_cls desc;
        desc.Assign(fmt, false);
        testutil::ParticleData d = testutil::RandomParticles(4, rng++, 0.5f);
        // One ID for each of the four particles, out of order and with 3 twice, so that sorting by
        // ID and removing duplicates both have work to do.
        if (l.presort) d.id = {7, 3, 3, 1};
        wxString block;
        fmt.WriteBlock(block);
        const std::string bytes =
            l.dataType ? testutil::BinaryParticleFile(desc, d) : testutil::TextParticleFile(desc, d);
        // The separator is built by count because a "\0" literal would append nothing.
        seed(block.utf8_string() + std::string(1, '\0') + bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first zero ends the format block, so later zeros, common in binary data, belong to the
    // data file. Input without a zero has no data part and is skipped.
    const void* zero = std::memchr(data, 0, size);
    if (!zero) return 0;
    const size_t formatLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
    fuzz::Globals globals;

    ParticleFormat_cls fmt(nullptr, "P");
    // Bytes that are not valid UTF-8 convert to an empty string; the data file is still read in
    // that case.
    LineSource lines(wxString::FromUTF8(reinterpret_cast<const char*>(data), formatLength));
    wxString line;
    while (lines.ReadLine(line)) {
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        fmt.ReadBlockLine(lines, first, rest);
    }

    // With 10 bytes and the zero at offset 6, the data starts at 7 and is 3 bytes long. A zero in
    // last place gives an empty data file.
    const uint8_t* body = data + formatLength + 1;
    const size_t bodySize = size - formatLength - 1;
    // The length is tested first, since an empty body points just past the input.
    const bool gzip = bodySize >= 2 && body[0] == 0x1f && body[1] == 0x8b;
    const std::string path = fuzz::Scratch().Path(gzip ? "particles.dat.gz" : "particles.dat");
    if (!testutil::WriteFile(path, fuzz::Bytes(body, bodySize))) fuzz::Fail("cannot write the data file");

    auto copy = std::make_unique<ParticleFormatDesc_cls>();
    copy->Assign(fmt, fmt.mPreSortByID.GetInt() != 0);
    ParticleSnap_cls snap(nullptr, 0);
    snap.SetPath(path);
    if (snap.NeedsRead(*copy)) snap.ReadData(copy, false);
    // Checked whether or not a read took place.
    fuzz::Check(snap.count >= 0, "negative particle count");
    return 0;
}
