#pragma once
// The per-read copy of a particle format. A read works on its own copy and
// deletes it when done, so the user may edit the format while reads run.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "core/clsconflistcontainer.h"

class ParticleFormat_cls;

// Which arrays a snapshot needs for a format.
struct ParticleFieldFlags {
    bool velocity = false;
    bool type = false;
    bool size = false;
    bool id = false;
    bool id64 = false;
    bool byId = false; // interpolation by ID keeps link arrays
    bool value[3] = {false, false, false};

    bool operator==(const ParticleFieldFlags& o) const {
        return velocity == o.velocity && type == o.type && size == o.size && id == o.id && id64 == o.id64 &&
               byId == o.byId && value[0] == o.value[0] && value[1] == o.value[1] && value[2] == o.value[2];
    }
    bool operator!=(const ParticleFieldFlags& o) const { return !(*this == o); }
};

class ParticleFormatDesc_cls {
public:
    ParticleFormatDesc_cls();
    ~ParticleFormatDesc_cls();
    ParticleFormatDesc_cls(const ParticleFormatDesc_cls&) = delete;
    ParticleFormatDesc_cls& operator=(const ParticleFormatDesc_cls&) = delete;

    // Copies the three lists and the settings of the format.
    void Assign(const ParticleFormat_cls& format, bool byId);

    // Settings read from the copy as integers (0 when absent).
    int32_t GetSettingInt(const wxString& key) const;
    int32_t GetDataType() const { return GetSettingInt("DataType="); }
    int32_t GetArrayDirection() const { return GetSettingInt("ArrayDirection="); }
    bool GetPreSortByID() const { return GetSettingInt("PreSortByID=") != 0; }
    bool GetRemoveDupli() const { return GetSettingInt("RemoveDupli=") != 0; }

    bool HasBodyField(const wxString& name, int32_t dataType) const;
    std::vector<int32_t> GetHeaderCodes() const;
    std::vector<int32_t> GetBodyCodes(int32_t dataType) const;
    int32_t GetBinaryRecordSize() const;
    int32_t GetBinaryHeaderSize() const;
    int32_t GetTextHeaderLines() const;
    int32_t GetTextLinesPerParticle() const;
    ParticleFieldFlags GetBinaryFieldFlags() const;
    ParticleFieldFlags GetTextFieldFlags() const;

    ConfListContainer_cls mSettings; // owning copy
    wxArrayString mHeaderList;
    wxArrayString mBodyBinaryList;
    wxArrayString mBodyAsciiList;
    bool mbByID = false;
};
