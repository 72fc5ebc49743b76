/*
 * Turns a fixed table of colour stops into curve objects that are looked up by index. The
 * constructor walks the table once and loads each row of numbers into its own curve; after that,
 * Get only hands out pointers to them.
 */
#include "panel/clscolormappresets.h"

#include <vector>

#include "sceneobj/object/clscolorcurve.h"

namespace {

struct Preset {
    const char* name;
    // Stops as rows of position, red, green, blue, alpha; the alpha of every
    // stop equals its position, so each preset fades in from transparent.
    std::vector<double> stops;
};

const std::vector<Preset>& PresetTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Preset> table = {
        {"Red Yellow", {0, 1, 0, 0, 0, 1, 1, 1, 0, 1}},
        {"Green Red", {0, 0, 1, 0, 0, 1, 1, 0, 0, 1}},
        {"Black White", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {"Cold Color", {0, 0, 0, 1, 0, 1, 0, 1, 1, 1}},
        {"ModerateGray Color", {0, 0.5, 0.5, 0.5, 0, 1, 0.75, 0.75, 0.75, 1}},
        {"Spectrum", {0,     0.03,  0,     0.07, 0, 0.167, 0.32, 0,    0.77,  0.167, 0.333, 0,
                      0.31,  0.59,  0.333, 0.5,  0, 0.78,  0,    0.5,  0.666, 0.82,  0.56,  0,
                      0.666, 0.833, 0.84,  0,    0, 0.833, 1,    0.26, 0,     0,     1}},
        {"SpectrumRGB",
         {0, 1, 0, 0, 0, 0.25, 0.5, 0, 0.5, 0.25, 0.5, 0, 0, 1, 0.5, 0.75, 0, 0.5, 0.5, 0.75, 1, 0, 1, 0, 1}},
        {"Incandescent", {0,   0,     0,   0,    0,    0.594, 0.73, 0, 0,    0.594, 0.809, 1, 0.55,
                          0.2, 0.809, 0.9, 0.97, 0.94, 0.07,  0.9,  1, 0.97, 0.97,  0.83,  1}},
        {"ColdSteel", {0, 1, 1, 1, 0, 0.645, 0.05, 0.02, 0.14, 0.645, 1, 0.36, 0.73, 0.76, 1}},
        {"Coldest Color", {0, 0, 0, 1, 0, 0.5, 0, 1, 1, 0.5, 1, 1, 1, 1, 1}},
        {"Height Map", {0, 0, 0, 1, 0, 0.02, 0, 1, 0, 0.02, 0.5, 0.66, 0.5, 0.15, 0.5, 1, 1, 1, 1, 1}},
        {"Skyline", {0,     0,     0,    0,     0,    0.365, 0.11, 0.06,  0.56,  0.365, 0.75, 0.92,
                     0.04,  0.04,  0.75, 0.864, 1,    0.53,  0,    0.864, 0.896, 0.94,  0.93, 0.22,
                     0.896, 0.934, 0.53, 0.39,  0.03, 0.934, 1,    0,     0,     0,     1}},
    };
    return table;
}

} // namespace

ColorMapPresets::ColorMapPresets() {
    const std::vector<Preset>& table = PresetTable();
    for (int i = 0; i < kCount; ++i) {
        // The table's order decides the index that Get takes, and this access is unchecked: the
        // table needs at least kCount entries, and a new preset shows up only when kCount grows
        // too.
        const Preset& p = table[static_cast<size_t>(i)];
        auto curve = std::make_unique<ColorCurve_cls>(p.name, RGBAChannelNames());
        // Five numbers make one stop: the 10 of "Red Yellow" give 2 stops, the 35 of "Spectrum"
        // give 7. The division drops an incomplete last stop without notice.
        curve->LoadKeyTable(static_cast<int>(p.stops.size() / 5), p.stops.data());
        mCurves[static_cast<size_t>(i)] = std::move(curve);
    }
}

// Defined here because destroying the unique_ptr members needs the complete ColorCurve_cls, which
// the header only forward-declares.
ColorMapPresets::~ColorMapPresets() = default;

ColorCurve_cls* ColorMapPresets::Get(int i) const {
    // The pointer stays owned by this object, so callers must not delete it.
    if (i < 0 || i >= kCount) return nullptr;
    return mCurves[static_cast<size_t>(i)].get();
}
