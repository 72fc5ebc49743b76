#pragma once
// One particle-size entry applied to one frame: the colour curve is sampled
// once into a table of 1024 factors, then each particle's quantity picks its
// factor.
#include <cstdint>
#include <vector>

#include <wx/string.h>

struct AttributeSnapshot;
struct ObjectStateCopy_cls;
struct ParticleModifierRun;
class ParticleForRender_cls;

class ModifyParticleSizeExe_cls {
public:
    static constexpr int kTableSize = 1024;

    explicit ModifyParticleSizeExe_cls(const AttributeSnapshot& entry);
    // Fills the table from the state's curve; false (nothing to do) when the
    // entry is off or the curve is missing.
    bool PrepareTable(const ObjectStateCopy_cls& state, double time);
    void Execute(const ObjectStateCopy_cls& state, ParticleForRender_cls& frame, double time, bool oneFewer);
    // The table entry for a value: NaN reads as the range minimum.
    static int32_t TableIndex(float value, float min, float max);
    static void RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run);

    bool mOn = false;
    int32_t mDepend = 3;
    int32_t mTarget = -1;
    int32_t mTargetAttrib = 0;
    int32_t mCurveIndex = 0;
    int32_t mChannel = 3;          // outside 0 ... 5 read as 0 (told by Execute)
    long long mChannelSetting = 3; // "ChannelType=" as read
    wxString mEntryPath;
    float mRangeMin = 0.0f;
    float mRangeMax = 1.0f;
    std::vector<float> mTable;
};
