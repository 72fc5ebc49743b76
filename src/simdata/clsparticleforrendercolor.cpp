// The material colour table of a particle frame: four blocks of N rows of 255
// RGBA texels (emission, diffuse, specular, ambient), the emission and ambient
// rows following the material's colour curve when it uses one.
#include <algorithm>
#include <vector>

#include "core/clshalffloat.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"

namespace {

constexpr int kTexels = 255;
constexpr int kRowValues = 4 * kTexels;
constexpr int kMaterialValues = 4 * kRowValues;

std::vector<double> GroupAt(const AttributeSnapshot& a, const char* name, double t, size_t dims) {
    std::vector<double> v;
    if (ParamGroup* g = a.FindParamGroup(name)) v = g->Evaluate(t, true);
    v.resize(dims, 0.0);
    return v;
}

double Unit(double v) {
    if (!(v >= 0.0)) return 0.0;
    return v > 1.0 ? 1.0 : v;
}

} // namespace

// The channel group of colour curve `index` of the state, clamped to the
// curves there are; null when the state has no curve (the colour then comes
// from the material alone).
ParamGroup* ParticleCurveGroup(const ObjectStateCopy_cls& state, long long index) {
    const int curves = state.CountAttributes("ColorCurve_cls");
    if (curves <= 0) return nullptr;
    if (index >= curves) index = curves - 1;
    if (index < 0) index = 0;
    const AttributeSnapshot* curve = state.FindAttribute("ColorCurve_cls", static_cast<int>(index));
    return curve ? curve->FindParamGroup(curve->mName.GetValue()) : nullptr;
}

void ParticleForRender_cls::BuildMaterialColorTable(const ObjectStateCopy_cls& materialState, double time) {
    const int n = materialState.CountAttributes("MaterialParticle_cls");
    // The GL texture is deleted by the drawing side on the main thread before
    // its next upload; here it is only asked for.
    if (mColorTexture != 0) mColorTextureReleaseWanted = true;
    if (n != mColorTableMaterials || mpColorTable.size() != size_t(n) * kMaterialValues) {
        mpColorTable.assign(size_t(n) * kMaterialValues, 0.0f);
        mpColorTableHalf.assign(size_t(n) * kMaterialValues, 0);
    }
    mColorTableMaterials = n;
    for (int i = 0; i < n; ++i) {
        const AttributeSnapshot* m = materialState.FindAttribute("MaterialParticle_cls", i);
        if (!m) continue;
        const bool useCurve = SnapInt(*m, "ColorCurveType=") != 0;
        const std::vector<double> e = GroupAt(*m, "Emission", time, 3);
        const std::vector<double> d = GroupAt(*m, "Diffuse", time, 3);
        const std::vector<double> s = GroupAt(*m, "Specular", time, 3);
        const std::vector<double> am = GroupAt(*m, "Ambient", time, 3);
        const double alpha = GroupAt(*m, "AlphaFactor", time, 1)[0];
        ParamGroup* curve =
            useCurve ? ParticleCurveGroup(materialState, SnapInt(*m, "ColorCurveIndex=")) : nullptr;
        float* rows[4] = {&mpColorTable[size_t(i) * kRowValues], &mpColorTable[size_t(n + i) * kRowValues],
                          &mpColorTable[size_t(2 * n + i) * kRowValues],
                          &mpColorTable[size_t(3 * n + i) * kRowValues]};
        for (int k = 0; k < kTexels; ++k) {
            double c[4] = {1.0, 1.0, 1.0, 1.0};
            if (curve) {
                std::vector<double> v = curve->Evaluate(double(k) / 255.0, true);
                v.resize(4, 0.0);
                for (int q = 0; q < 3; ++q)
                    c[q] = Unit(v[size_t(q)]);
                c[3] = v[3] < 0.0 ? 0.0 : v[3];
            }
            const double* base[4] = {e.data(), d.data(), s.data(), am.data()};
            for (int r = 0; r < 4; ++r) {
                const bool curved = curve && (r == 0 || r == 3);
                float* texel = rows[r] + 4 * k;
                for (int q = 0; q < 3; ++q)
                    texel[q] = static_cast<float>(curved ? base[r][q] * c[q] : base[r][q]);
                texel[3] = static_cast<float>(curved ? alpha * c[3] : alpha);
            }
        }
    }
    if (!mpColorTable.empty())
        FloatToHalfArray(mpColorTableHalf.data(), mpColorTable.data(), mpColorTable.size());
    ++mColorTableVersion;
}
