/*
 * Builds the inputs of a particle frame preparation in memory, so that a test needs no particle
 * files and no viewer. MakeSnap fills a snapshot from a list of IDs and a position function and
 * publishes it once it is complete. MakeState turns a StateSpec into a state copy whose settings
 * are text items and whose attributes follow a fixed order. PrepareArgs then collects the
 * snapshots and states by pointer, with chained setters for the rest. MakeSnap returns an owning
 * pointer, MakeState a raw one made with new.
 */
#pragma once
// Particle frames made in memory: generated snapshots and particle viewers'
// state copies with the settings, materials, curves and modifier copies a
// preparation reads.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsattributesnapshot.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesnap.h"

namespace testutil {

// A generated snapshot: particle k has ID ids[k], position pos(id) and size.
inline std::unique_ptr<ParticleSnap_cls> MakeSnap(const std::vector<int32_t>& ids, double time,
                                                  const std::function<void(int32_t id, float* p)>& pos,
                                                  bool withIds = true) {
    auto s = std::make_unique<ParticleSnap_cls>(nullptr, 0);
    const int32_t n = static_cast<int32_t>(ids.size());
    s->count = s->trueCount = n;
    s->time = time;
    // An empty ID list still gets room for one particle, with its values left unset; count stays
    // 0.
    s->xyz.reset(new float[size_t(3 * std::max(n, 1))]);
    s->velocity.reset(new float[size_t(3 * std::max(n, 1))]);
    s->size.reset(new float[size_t(std::max(n, 1))]);
    s->hasVelocity = s->hasSize = 1;
    if (withIds) {
        s->id.reset(new int32_t[size_t(std::max(n, 1))]);
        s->hasId = 1;
    }
    for (int32_t k = 0; k < n; ++k) {
        // The function gets the ID, not the index k, so a particle keeps its path when another
        // snapshot lists the IDs in a different order. It has to write three floats.
        pos(ids[size_t(k)], s->xyz.get() + 3 * k);
        if (withIds) s->id[k] = ids[size_t(k)];
        // The size also follows the ID: 50 gives 1.5.
        s->size[k] = 1.0f + 0.01f * static_cast<float>(ids[size_t(k)]);
        for (int c = 0; c < 3; ++c)
            s->velocity[3 * k + c] = 0.5f * static_cast<float>(c + 1);
    }
    // %g keeps six significant digits, so times 1 and 1.0000001 both give "snap1".
    s->preparedPath = wxString::Format("snap%g", time);
    s->PublishLoaded();
    return s;
}

inline void AddSetting(ConfListContainer_cls& list, const char* key, const wxString& value) {
    list.AddOwnedItem(ConfItemKind_Text, key, value, "");
}

// Overwrites an item that exists, where AddSetting adds without looking.
inline void SetSetting(AttributeSnapshot& a, const char* key, const wxString& value) {
    if (ConfItem* item = a.mSettings.FindItem(key))
        item->SetValue(value);
    else
        a.mSettings.AddOwnedItem(ConfItemKind_Text, key, value, "");
}

struct StateSpec {
    int interpType = 1;
    int interpolateBy = 0;
    int sortType = 0;
    int extrapolate = 0;
    int materials = 1;
    int curves = 0;
    std::vector<std::pair<const char*, wxString>> extra;
    std::function<void(int, AttributeSnapshot&)> material;
    // MakeState moves these out, so a second state made from the same spec has none.
    std::vector<std::unique_ptr<AttributeSnapshot>> processors;
};

// A particle viewer's state copy with the given settings, materials and curves.
inline ObjectStateCopy_cls* MakeState(StateSpec& spec) {
    auto* state = new ObjectStateCopy_cls;
    state->worldMatrix = Matrix44d_cls();
    AddSetting(state->settings, "InterpType=", wxString::Format("%d", spec.interpType));
    AddSetting(state->settings, "InterpolateBy=", wxString::Format("%d", spec.interpolateBy));
    AddSetting(state->settings, "SortType=", wxString::Format("%d", spec.sortType));
    AddSetting(state->settings, "ExtrapolateType=", wxString::Format("%d", spec.extrapolate));
    AddSetting(state->settings, "SortFrequency=", "0.999");
    for (auto& [k, v] : spec.extra)
        AddSetting(state->settings, k, v);
    // Attributes go in as materials, curves, processors: with 2 materials and 1 curve, the curve
    // is at index 2 and the first processor at 3.
    for (int i = 0; i < spec.materials; ++i) {
        MaterialParticle_cls material(wxString::Format("Material.%d", i), "P");
        auto snap = std::make_unique<AttributeSnapshot>();
        material.MakeSnapshot(*snap);
        // Runs after MakeSnapshot, so its changes win over the material's own values.
        if (spec.material) spec.material(i, *snap);
        state->attributes.push_back(std::move(snap));
    }
    for (int j = 0; j < spec.curves; ++j) {
        ColorCurve_cls curve(wxString::Format("ColorCurve%d", j), RGBAChannelNames());
        // Black to white (curve 0), then darker ramps: curve j peaks at 1 / (j + 1).
        const double top = 1.0 / (j + 1);
        // Two keys of five numbers each: the position, then red, green, blue and alpha. Curve 1
        // ends at 0.5 grey.
        const double rows[10] = {0, 0, 0, 0, 1, 1, top, top, top, 1};
        curve.LoadKeyTable(2, rows);
        auto snap = std::make_unique<AttributeSnapshot>();
        curve.MakeSnapshot(*snap);
        state->attributes.push_back(std::move(snap));
    }
    for (auto& p : spec.processors)
        state->attributes.push_back(std::move(p));
    // The moved-from pointers are null; left in place, they would enter the next state as null
    // attributes.
    spec.processors.clear();
    return state;
}

// The inputs of one frame preparation, named: the snapshot of the step and
// the state copies are given, everything else is set only where it matters.
struct PrepareArgs : ParticlePrepareInput {
    PrepareArgs(ParticleSnap_cls* nowSnap, ObjectStateCopy_cls* modifier, ObjectStateCopy_cls* material) {
        now = nowSnap;
        modifierState = modifier;
        materialState = material;
    }
    // The setters return the object itself, so calls can be chained; on a temporary, that
    // reference ends with the full expression.
    PrepareArgs& Next(ParticleSnap_cls* s) { return next = s, *this; }
    PrepareArgs& Prev(ParticleSnap_cls* s) { return prev = s, *this; }
    PrepareArgs& Next2(ParticleSnap_cls* s) { return next2 = s, *this; }
    PrepareArgs& Step(int32_t s) { return step = s, *this; }
    PrepareArgs& Fraction(double f) { return fraction = f, *this; }
    PrepareArgs& Time(double t) { return time = t, *this; }
    PrepareArgs& View(const ViewFrame& v) { return view = v, *this; }
    PrepareArgs& KeepValues() { return keepValues = true, *this; }
    PrepareArgs& KeepId64() { return keepId64 = true, *this; }
    PrepareArgs& IsNext(bool n = true) { return isNext = n, *this; }
};

} // namespace testutil
