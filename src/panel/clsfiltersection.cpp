#include "panel/clsfiltersection.h"

#include <wx/log.h>

#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "filter/clsglare.h"
#include "filter/clsremovealpha.h"
#include "filter/clsssao.h"
#include "panel/clsblurbuffer.h"
#include "panel/clsexposurebuffer.h"
#include "panel/clsfilterdepthbuffer.h"
#include "panel/clsglarebuffer.h"
#include "panel/clsssaobuffer.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsfocalblurbuffer.h"
#include "panel/clslegendbuffer.h"
#include "panel/clsoverlaybuffer.h"
#include "panel/clsremovealphabuffer.h"

namespace {

// How a copy is re-read: its settings, or its own sync where it also holds
// values of groups.
template <class Copy> void Sync(Copy& copy) {
    copy.CopyValuesFrom(copy.GetSource());
}
void Sync(ExposureBuffer_cls& copy) {
    copy.SyncFromFilter();
}
void Sync(BlurBuffer_cls& copy) {
    copy.SyncFromFilter();
}
void Sync(OverlayBuffer_cls& copy) {
    copy.SyncFromFilter();
}
void Sync(FilterDepthBuffer_cls& copy) {
    copy.SyncFromFilter();
}
void Sync(GlareBuffer_cls& copy) {
    copy.SyncFromFilter();
}
void Sync(SSAOBuffer_cls& copy) {
    copy.SyncFromFilter();
}

// How a copy is written back: changed settings, then the group it shows as
// a plain value, as keys at the current time.
template <class Copy> void Apply(Copy& copy) {
    copy.GetSource().ApplyChangesFrom(copy);
}
void Apply(ExposureBuffer_cls& copy) {
    copy.ApplyPanelValues();
}
void Apply(BlurBuffer_cls& copy) {
    copy.GetSource().ApplyChangesFrom(copy);
    FilterPanelRows::ApplyGroupValues(copy.GetSource(), Blur_cls::kWidthGroup, copy.mWidth);
}
void Apply(OverlayBuffer_cls& copy) {
    copy.GetSource().ApplyChangesFrom(copy);
    copy.ApplyPanelValues();
}
void Apply(GlareBuffer_cls& copy) {
    copy.ApplyPanelValues();
}
void Apply(SSAOBuffer_cls& copy) {
    copy.ApplyPanelValues();
}
void Apply(FilterDepthBuffer_cls& copy) {
    copy.GetSource().ApplyChangesFrom(copy);
    FilterPanelRows::ApplyGroupValues(copy.GetSource(), FilterDepth_cls::kDepthMaxGroup, copy.mDepthMax);
}

template <class Filter, class Copy> class SectionOf final : public FilterSection {
public:
    explicit SectionOf(Filter& filter) : mFilter(filter), mCopy(filter) {}
    const Attribute_cls& GetFilter() const override { return mFilter; }
    MultiInputPanel_cls* CreatePanel(wxWindow* parent) override { return mCopy.CreatePanel(parent); }
    void SyncFromFilter() override { Sync(mCopy); }
    void ApplyToFilter() override { Apply(mCopy); }

private:
    Filter& mFilter;
    Copy mCopy;
};

// Null (and logged) when the filter is not of the class its name says, so a
// mismatched registration shows no section instead of misreading it.
template <class Filter, class Copy> std::unique_ptr<FilterSection> MakeSection(Attribute_cls& filter) {
    auto* typed = dynamic_cast<Filter*>(&filter);
    if (!typed) {
        wxLogWarning("The filter \"%s\" is not of the class its name says (%s); it gets no section.",
                     filter.GetName(), filter.GetClassName());
        return nullptr;
    }
    return std::make_unique<SectionOf<Filter, Copy>>(*typed);
}

// The add menu, in its order; kinds still to come keep their place.
const char* const kMenuOrder[] = {"Exposure_cls", "Blur_cls",        "FocalBlur_cls",
                                  "Glare_cls",    "RemoveAlpha_cls", "Overlay_cls",
                                  "Legend_cls",   "SSAO_cls",        "FilterDepth_cls"};

struct SectionRow {
    const char* className;
    FilterSectionFactory::Creator create;
    FilterSectionFlags flags;
};

} // namespace

void RegisterFilterSections() {
    const SectionRow rows[] = {
        {"Exposure_cls", MakeSection<Exposure_cls, ExposureBuffer_cls>, {6162, "Exposure", "Exposure"}},
        {"Blur_cls", MakeSection<Blur_cls, BlurBuffer_cls>, {6163, "Blur", "Blur"}},
        {"FocalBlur_cls", MakeSection<FocalBlur_cls, FocalBlurBuffer_cls>, {6164, "Focal Blur", "FocalBlur"}},
        {"Glare_cls", MakeSection<Glare_cls, GlareBuffer_cls>, {6165, "Glare", "Glare"}},
        {"RemoveAlpha_cls",
         MakeSection<RemoveAlpha_cls, RemoveAlphaBuffer_cls>,
         {6166, "Remove Alpha", "Remove Alpha"}},
        {"Overlay_cls", MakeSection<Overlay_cls, OverlayBuffer_cls>, {6167, "Overlay", "Overlay"}},
        {"Legend_cls", MakeSection<Legend_cls, LegendBuffer_cls>, {6168, "Legend", "Legend"}},
        {"SSAO_cls", MakeSection<SSAO_cls, SSAOBuffer_cls>, {6169, "SSAO", "SSAO"}},
        {"FilterDepth_cls",
         MakeSection<FilterDepth_cls, FilterDepthBuffer_cls>,
         {6170, "Depth Buffer", "Depth Buffer"}},
    };
    for (const SectionRow& row : rows)
        FilterSectionFactory::Register(row.className, row.create, row.flags);
}

std::vector<wxString> AddableFilterClasses() {
    std::vector<wxString> out;
    for (const char* c : kMenuOrder) {
        const FilterSectionFlags* section = FilterSectionFactory::FindFlags(c);
        if (FilterFactory::IsRegistered(c) && section && section->menuId != 0) out.push_back(c);
    }
    return out;
}

wxString FilterClassOfMenuId(int menuId) {
    for (const wxString& c : AddableFilterClasses())
        if (FilterSectionFactory::FindFlags(c)->menuId == menuId) return c;
    return wxString();
}
