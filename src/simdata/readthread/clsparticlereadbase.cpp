/*
 * Gives particle file readers their common frame: opening the file, finding which fields the
 * record can hold, noting how far each was filled and tidying the result. A derived reader calls
 * OpenForBody, stores values through the raw array pointers, reports them with NoteWritten and any
 * shortfall with LowerCount, and ends with FinishBody. That last step completes the values not
 * read and then, if the format asks, sorts by ID or removes duplicates. The working count lives
 * here and reaches the record through StoreCount.
 */
#include "simdata/readthread/clsparticlereadbase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <wx/log.h>
#include <wx/stopwatch.h>

#include "core/clsrecordtext.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsreadnotice.h"

// The array pointers are borrowed from the record, which must outlive this reader and keep its
// arrays in place. A null pointer means the record has no such array, and the other methods test
// for that. The format is owned here.
ParticleReadBase_cls::ParticleReadBase_cls(ParticleSnap_cls* record, const wxString& file,
                                           std::unique_ptr<ParticleFormatDesc_cls> formatCopy)
    : ReadThreadBase_cls(&record->loaded, record->owner, file), count(record->count),
      trueCount(record->trueCount), snap(record), xyz(record->xyz.get()), velocity(record->velocity.get()),
      type(record->type.get()), id(record->id.get()), id64(record->id64.get()), size(record->size.get()),
      value0(record->value[0].get()), value1(record->value[1].get()), value2(record->value[2].get()),
      format(std::move(formatCopy)) {}

ParticleReadBase_cls::~ParticleReadBase_cls() = default;

void ParticleReadBase_cls::StoreCount() {
    snap->count = count;
}

// Can only reduce the count: a value equal to or above the current one returns without a warning.
void ParticleReadBase_cls::LowerCount(int32_t readCount, const char* what) {
    if (readCount >= count) return;
    wxLogWarning("Particle file %s ended early (%s): %d of %d particles read", RecordText::Path(path), what,
                 readCount, count);
    count = readCount < 0 ? 0 : readCount;
    StoreCount();
}

void ParticleReadBase_cls::FailToDefault(const wxString& reason) {
    wxLogWarning("%s: %s; default data is shown", reason, RecordText::Path(path));
    // Later reads of this path go straight to the default data.
    snap->fileValid = 0;
    snap->FillDefaultData();
}

// Single components share the array of their vector, so X needs the same xyz as XYZ. Unknown codes
// give false, which lets a reader pass over them by width.
bool ParticleReadBase_cls::HasDestination(int32_t code) const {
    switch (code) {
    case ParticleBodyField_XYZ:
    case ParticleBodyField_X:
    case ParticleBodyField_Y:
    case ParticleBodyField_Z:
        return xyz != nullptr;
    case ParticleBodyField_VXVYVZ:
    case ParticleBodyField_VX:
    case ParticleBodyField_VY:
    case ParticleBodyField_VZ:
        return velocity != nullptr;
    case ParticleBodyField_Type:
        return type != nullptr;
    case ParticleBodyField_Size:
        return size != nullptr;
    case ParticleBodyField_ID:
        return id != nullptr;
    case ParticleBodyField_IDLongLong:
        return id64 != nullptr;
    case ParticleBodyField_Value0:
        return value0 != nullptr;
    case ParticleBodyField_Value1:
        return value1 != nullptr;
    case ParticleBodyField_Value2:
        return value2 != nullptr;
    default:
        return false;
    }
}

// Keeps the largest extent reported for each component, so reporting a field in pieces or twice
// does no harm. With X noted to 1000 and Y to 400, the xyz extents become 1000, 400 and 0.
void ParticleReadBase_cls::NoteWritten(int32_t code, int64_t n) {
    if (!HasDestination(code)) return;
    auto note = [n](int64_t& extent) { extent = std::max(extent, n); };
    switch (code) {
    case ParticleBodyField_XYZ:
        for (int64_t& e : mWritten.xyz)
            note(e);
        break;
    case ParticleBodyField_X:
    case ParticleBodyField_Y:
    case ParticleBodyField_Z:
        // Relies on the codes of X, Y and Z being consecutive, giving index 0, 1 or 2.
        note(mWritten.xyz[code - ParticleBodyField_X]);
        break;
    case ParticleBodyField_VXVYVZ:
        for (int64_t& e : mWritten.velocity)
            note(e);
        break;
    case ParticleBodyField_VX:
    case ParticleBodyField_VY:
    case ParticleBodyField_VZ:
        note(mWritten.velocity[code - ParticleBodyField_VX]);
        break;
    case ParticleBodyField_Type:
        note(mWritten.type);
        break;
    case ParticleBodyField_Size:
        note(mWritten.size);
        break;
    case ParticleBodyField_ID:
        note(mWritten.id);
        break;
    case ParticleBodyField_IDLongLong:
        note(mWritten.id64);
        break;
    case ParticleBodyField_Value0:
    case ParticleBodyField_Value1:
    case ParticleBodyField_Value2:
        note(mWritten.value[code - ParticleBodyField_Value0]);
        break;
    default:
        break;
    }
}

void ParticleReadBase_cls::FinishBody() {
    // Before the ID pass, which moves whole particles.
    snap->CompleteInitialValues(mWritten);
    if (format) {
        const bool sort = format->GetPreSortByID();
        const bool remove = format->GetRemoveDupli();
        if (sort || remove) SortDataByID(sort, remove);
        // Tested after the removal, which can change the answer: IDs 1, 2, 2, 3 become 1, 3 and no
        // longer need a sort.
        if (!sort) snap->notSortedById = IdsNeedSort() ? 1 : 0;
    }
    format.reset();
}

namespace {

// The source must be a separate copy, since writing element k could otherwise destroy one still to
// be fetched. If the order is shorter than the source, the tail of dst keeps its old values.
template <class T>
void Gather(T* dst, const std::vector<T>& src, const std::vector<int32_t>& order, size_t width) {
    for (size_t k = 0; k < order.size(); ++k)
        std::memcpy(dst + k * width, src.data() + static_cast<size_t>(order[k]) * width, sizeof(T) * width);
}

template <class T> std::vector<T> CopyAside(const T* src, size_t n) {
    return src ? std::vector<T>(src, src + n) : std::vector<T>();
}

} // namespace

// Builds one list of old indices and applies it to each array, so the fields of a particle stay
// together. IDs 5, 3, 3, 9 with both options sort to indices 1, 2, 0, 3; both 3s are dropped, the
// order is 0, 3 and the count falls to 2.
void ParticleReadBase_cls::SortDataByID(bool sort, bool removeDuplicates) {
    if (!id && !id64) return;
    const int32_t n = count;
    if (n <= 0) return;
    struct Pair {
        int64_t v;
        int32_t i;
    };
    std::vector<Pair> pairs(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        pairs[i] = {id ? static_cast<int64_t>(id[i]) : id64[i], i};
    // Equal IDs fall back to the original index, because std::sort alone does not keep their file
    // order.
    if (sort)
        std::sort(pairs.begin(), pairs.end(),
                  [](const Pair& a, const Pair& b) { return a.v < b.v || (a.v == b.v && a.i < b.i); });

    std::vector<int32_t> order;
    order.reserve(pairs.size());
    int32_t removed = 0;
    if (removeDuplicates) {
        // Every particle of a run of equal IDs goes, not only the extra ones.
        std::vector<unsigned char> keep(pairs.size(), 1);
        for (size_t k = 1; k < pairs.size(); ++k) {
            if (pairs[k].v != pairs[k - 1].v) continue;
            keep[k] = 0;
            ++removed;
            // The first of a run is dropped once, when its second member is met. For 7, 7, 7 the
            // tally goes from 2 to 3.
            if (keep[k - 1] == 1) {
                keep[k - 1] = 0;
                ++removed;
            }
        }
        for (size_t k = 0; k < pairs.size(); ++k)
            if (keep[k]) order.push_back(pairs[k].i);
        removed = n - static_cast<int32_t>(order.size());
    } else {
        for (const Pair& p : pairs)
            order.push_back(p.i);
    }

    const size_t un = static_cast<size_t>(n);
    // Copies one array at a time, so the extra memory is that of a single array rather than of the
    // whole record.
    auto permute = [&](auto* arr, size_t width) {
        if (!arr) return;
        using T = std::remove_pointer_t<decltype(arr)>;
        std::vector<T> aside = CopyAside(arr, un * width);
        Gather(arr, aside, order, width);
    };
    permute(xyz, 3);
    permute(velocity, 3);
    permute(type, 1);
    permute(id, 1);
    permute(id64, 1);
    permute(size, 1);
    permute(value0, 1);
    permute(value1, 1);
    permute(value2, 1);

    if (removed > 0) {
        wxLogMessage("Detect duplicated ID: num= %d", removed);
        snap->duplicateIds = 1;
    }
    // Lowered only after the arrays are packed, since the copies above need the old length.
    // Entries past the new count are leftovers.
    count = n - removed;
    StoreCount();
}

// True unless the IDs rise strictly, so equal neighbours count as unsorted. If both ID arrays
// exist, either can make it true.
bool ParticleReadBase_cls::IdsNeedSort() const {
    const int32_t n = count;
    if (n <= 0 || (!id && !id64)) return false;
    if (id64)
        for (int32_t i = 0; i + 1 < n; ++i)
            if (id64[i + 1] <= id64[i]) return true;
    if (id)
        for (int32_t i = 0; i + 1 < n; ++i)
            if (id[i + 1] <= id[i]) return true;
    return false;
}

// On false the record is already settled, as empty or with default data, and the format is
// released, so the caller must return without using it or calling FinishBody.
bool ParticleReadBase_cls::OpenForBody(ReadFileStream_cls& in, ReadFileStream_cls::Content content) {
    const ReadFileStream_cls::OpenResult r = in.Open(path, true, content);
    if (r == ReadFileStream_cls::Open_Ok) return true;
    if (r == ReadFileStream_cls::Open_Refused || r == ReadFileStream_cls::Open_Damaged) {
        // Refused for the size of its data or found damaged (told): the step
        // holds nothing, not default data that would pass for the file's.
        count = 0;
        StoreCount();
        snap->fileValid = 0;
        snap->refusedAtRead = 1;
    } else {
        if (!ReadFileStream_cls::IsTold(r)) std::fputs("Read Header Fails!!\n", stdout);
        FailToDefault("Particle file cannot be read");
    }
    format.reset();
    return false;
}
