/*
 * Keeps its own copy of a format's settings and field lists and works out the file layout from it:
 * field codes in file order, record and header sizes, line counts and which fields are present.
 * Assign has to run first, and later edits of the format's lists show only after another Assign.
 * Sizes are sums over the code lists, while the flags look names up directly.
 */
#include "simdata/clsparticleformatdesc.h"

#include "simdata/clsparticleformat.h"

ParticleFormatDesc_cls::ParticleFormatDesc_cls() = default;

ParticleFormatDesc_cls::~ParticleFormatDesc_cls() = default;

void ParticleFormatDesc_cls::Assign(const ParticleFormat_cls& format, bool byId) {
    mSettings.CopyFrom(format);
    mSettings.SetListName(format.GetListName());
    mHeaderList = format.mHeaderList;
    mBodyBinaryList = format.mBodyBinaryList;
    mBodyAsciiList = format.mBodyAsciiList;
    mbByID = byId;
}

int32_t ParticleFormatDesc_cls::GetSettingInt(const wxString& key) const {
    const ConfItem* item = mSettings.FindItem(key);
    // A missing key reads as 0, just like a stored 0; for "DataType=" that means text.
    return item ? static_cast<int32_t>(item->GetInt()) : 0;
}

bool ParticleFormatDesc_cls::HasBodyField(const wxString& name, int32_t dataType) const {
    if (dataType == kParticleDataBinary) return mBodyBinaryList.Index(name, true) != wxNOT_FOUND;
    if (dataType == kParticleDataText) return mBodyAsciiList.Index(name, true) != wxNOT_FOUND;
    return false;
}

std::vector<int32_t> ParticleFormatDesc_cls::GetHeaderCodes() const {
    std::vector<int32_t> codes;
    for (const wxString& n : mHeaderList) {
        int32_t c = HeaderFieldCode(n);
        // Unknown names are dropped and repeats kept: ParticleNumber, Time, an unknown name and
        // Dummyx3 give 0, 1, 3, hence 4 + 4 + 12 = 20 header bytes or 1 + 1 + 3 = 5 text lines.
        if (c >= 0) codes.push_back(c);
    }
    return codes;
}

std::vector<int32_t> ParticleFormatDesc_cls::GetBodyCodes(int32_t dataType) const {
    std::vector<int32_t> codes;
    if (dataType != kParticleDataBinary && dataType != kParticleDataText) return codes;
    const wxArrayString& list = dataType == kParticleDataBinary ? mBodyBinaryList : mBodyAsciiList;
    for (const wxString& n : list) {
        int32_t c = BodyFieldCode(n, dataType);
        if (c >= 0) codes.push_back(c);
    }
    return codes;
}

// Reads the binary list whatever "DataType=" says; a repeated field adds its bytes each time.
int32_t ParticleFormatDesc_cls::GetBinaryRecordSize() const {
    int32_t sum = 0;
    for (int32_t c : GetBodyCodes(kParticleDataBinary))
        sum += BodyFieldBytes(c);
    return sum;
}

int32_t ParticleFormatDesc_cls::GetBinaryHeaderSize() const {
    int32_t sum = 0;
    for (int32_t c : GetHeaderCodes())
        sum += HeaderFieldBytes(c);
    return sum;
}

int32_t ParticleFormatDesc_cls::GetTextHeaderLines() const {
    int32_t sum = 0;
    for (int32_t c : GetHeaderCodes())
        sum += HeaderFieldLines(c);
    return sum;
}

// Counts for the vertical layout, where XYZ takes one line despite its three tokens.
int32_t ParticleFormatDesc_cls::GetTextLinesPerParticle() const {
    int32_t sum = 0;
    for (int32_t c : GetBodyCodes(kParticleDataText))
        sum += BodyFieldLines(c);
    return sum;
}

ParticleFieldFlags ParticleFormatDesc_cls::GetBinaryFieldFlags() const {
    const int32_t b = kParticleDataBinary;
    ParticleFieldFlags f;
    f.velocity = HasBodyField("VXVYVZ(float)", b);
    f.type = HasBodyField("Type(int)", b);
    f.size = HasBodyField("Size(float)", b);
    f.id = HasBodyField("ID(int)", b);
    f.id64 = HasBodyField("ID(long long)", b);
    // Comes from Assign, not from a field list.
    f.byId = mbByID;
    f.value[0] = HasBodyField("Value0(float)", b);
    f.value[1] = HasBodyField("Value1(float)", b);
    f.value[2] = HasBodyField("Value2(float)", b);
    return f;
}

ParticleFieldFlags ParticleFormatDesc_cls::GetTextFieldFlags() const {
    const int32_t t = kParticleDataText;
    ParticleFieldFlags f;
    // Text may list velocity by component, so VX alone is enough to set the flag.
    f.velocity =
        HasBodyField("VXVYVZ", t) || HasBodyField("VX", t) || HasBodyField("VY", t) || HasBodyField("VZ", t);
    f.type = HasBodyField("Type", t);
    f.size = HasBodyField("Size", t);
    f.id = HasBodyField("ID", t);
    f.id64 = HasBodyField("ID(long long)", t);
    f.byId = mbByID;
    f.value[0] = HasBodyField("Value0", t);
    f.value[1] = HasBodyField("Value1", t);
    f.value[2] = HasBodyField("Value2", t);
    return f;
}
