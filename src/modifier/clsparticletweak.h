#pragma once
// Per-particle drawing options of a particle object, held as settings only:
// whether prepared frames keep the value arrays and the 64-bit IDs, the
// billboard focus angles and their order, the billboard texture atlas and the
// shadow clip. The particle object reads them; the entry changes nothing
// itself.
#include <cstdint>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleTweakPanel_cls;
class SceneObj_cls;

// What the particle drawing takes from the first tweak of an object, or the
// defaults without one.
struct ParticleTweakDraw {
    double shadowClip = -1.0;
    double focus[3] = {0.0, -60.0, 0.0}; // Y, P, R in degrees
    int32_t rotOrder = 0;                // 0 "YPR", 1 "RPY"
    int32_t atlasX = 1;
    int32_t atlasY = 1;
};

class ParticleTweak_cls : public ModifierBase_cls {
public:
    ParticleTweak_cls(const wxString& name, const wxString& objectName);
    ~ParticleTweak_cls() override;

    bool StoresValues() const { return mStoreValue.GetInt() != 0; }
    bool StoresId64() const { return mStoreIDLongLong.GetInt() != 0; }
    // The drawing's values at time t, whatever "Validity=" says. Atlas sizes
    // read from a project are divisors and count as at least 1.
    ParticleTweakDraw GetDrawValues(double t);
    // Writes the page copy's edits back: changed items as undoable settings
    // blocks, then the focus angles and the shadow clip as keys now.
    void ApplyPanelValues(ParticleTweakPanel_cls& panel, SceneObj_cls& object);

    ConfItem mBillboardRotOrder{ConfItemKind_Choice};
    ConfItem mStoreValue{ConfItemKind_Bool};
    ConfItem mStoreIDLongLong{ConfItemKind_Bool};
    ConfItem mTexAtrasX{ConfItemKind_Int};
    ConfItem mTexAtrasY{ConfItemKind_Int};
};
