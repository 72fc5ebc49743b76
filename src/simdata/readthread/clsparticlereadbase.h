#pragma once
// What the particle readers share: the destinations copied from the record
// and the ID pass run after parsing
// (optional sort by ID, optional removal of duplicated IDs, sortedness check).
#include <cstdint>
#include <memory>

#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clsreadthreadbase.h"

class ParticleReadBase_cls : public ReadThreadBase_cls {
public:
    ParticleReadBase_cls(ParticleSnap_cls* record, const wxString& file,
                         std::unique_ptr<ParticleFormatDesc_cls> formatCopy);
    ~ParticleReadBase_cls() override;

    // ReadBody parses the file into the destinations, then runs the ID pass.

    void SortDataByID(bool sort, bool removeDuplicates);
    bool IdsNeedSort() const;
    // The elements of every array the body did not write get their initial
    // values, then the ID pass of both bodies runs and the format copy is
    // deleted.
    void FinishBody();
    // Records that the body wrote the field of a body code for particles
    // 0..n-1 (codes without a destination are passed over).
    void NoteWritten(int32_t code, int64_t n);
    // The record gets default data and a log record when the file cannot be
    // read at all.
    void FailToDefault(const wxString& reason);
    // Whether the record has the array a body code fills (a format edited
    // after the record was prepared may list fields it has no array for;
    // such fields are passed over).
    bool HasDestination(int32_t code) const;

    int32_t count;
    int32_t trueCount;
    ParticleSnap_cls* snap;
    float* xyz;
    float* velocity;
    unsigned char* type;
    int32_t* id;
    int64_t* id64;
    float* size;
    float* value0;
    float* value1;
    float* value2;
    std::unique_ptr<ParticleFormatDesc_cls> format;

protected:
    ParticleSnap_cls::WrittenExtent mWritten;

    // Opens the file for the body; when it cannot be opened the record gets
    // default data, the format copy is dropped and false is returned.
    bool OpenForBody(ReadFileStream_cls& in, ReadFileStream_cls::Content content);
    // Lowers the record's count to what was really read, with a log record.
    void LowerCount(int32_t readCount, const char* what);
    // Writes the count back into the record.
    void StoreCount();
};
