#include "panel/clsmodifiersection.h"

#include <wx/log.h>

#include "core/clsconfitem.h"
#include "modifier/clsarraycopy.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsmodifyapparentsize.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "modifier/clsmodifyparticlesize.h"
#include "modifier/clsmodifyparticlesizepanel.h"
#include "modifier/clsparticledownsizing.h"
#include "modifier/clsparticledownsizingpanel.h"
#include "modifier/clsparticleexclude.h"
#include "modifier/clsparticleexcludepanel.h"
#include "modifier/clsparticlefiltering.h"
#include "modifier/clsparticlefilteringpanel.h"
#include "modifier/clsparticlemerge.h"
#include "modifier/clsparticletweak.h"
#include "modifier/clsparticletweakpanel.h"
#include "modifier/clssequenceremap.h"
#include "modifier/clssequenceremappanel.h"
#include "modifier/clstexspacemod.h"
#include "modifier/clstexspacemodpanel.h"
#include "modifier/clstracking.h"
#include "modifier/clstrackingpanel.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumecoordpanel.h"
#include "modifier/clsvolumemask.h"
#include "modifier/clsvolumemaskpanel.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjfactory.h"

void ModifierSection::RefreshCopy() {
    GetCopy().RefreshPanelCopy();
}

void ModifierSection::ApplyCopy(SceneObj_cls& object) {
    GetCopy().ApplyPanelCopy(object);
}

namespace {

// Row rules of the kinds whose rows depend on something; the others have none.
template <class Copy> bool RowsFor(Copy&, MultiInputPanel_cls&, const SceneObj_cls&) {
    return false;
}
bool RowsFor(ParticleFilteringPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object) {
    return copy.UpdateRowVisibility(panel, object);
}
bool RowsFor(ModifyApparentSizePanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls& object) {
    return copy.UpdateRowVisibility(panel, object);
}
bool RowsFor(ModifyParticleSizePanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    return copy.UpdateRowVisibility(panel);
}
bool RowsFor(VolumeCoordPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    return copy.UpdateRowVisibility(panel);
}
bool RowsFor(TrackingPanel_cls& copy, MultiInputPanel_cls& panel, const SceneObj_cls&) {
    // The particle line only means something while the target holds particles.
    const SceneObj_cls* target = copy.GetTargetObject();
    const SceneObjKind* kind = target ? SceneObjFactory::FindFlags(target->GetClassName()) : nullptr;
    return copy.UpdateRowVisibility(panel, kind && (kind->roles & SceneObjRole_Particle) != 0);
}

// How a picked object becomes the entry's target: as an undoable change of
// its "Target=", or through the kind's own setter where it has one.
template <class Entry> bool PickFor(Entry& entry, const wxString& path) {
    ConfItem* target = entry.FindItem("Target=");
    if (!target) return false;
    target->SetValueUndoable(path);
    return true;
}
bool PickFor(ParticleMerge_cls& entry, const wxString& path) {
    entry.SetTargetName(path);
    return true;
}

template <class Entry, class Copy> class SectionOf final : public ModifierSection {
public:
    explicit SectionOf(Entry& entry) : mEntry(entry), mCopy(entry) {}
    const Attribute_cls& GetEntry() const override { return mEntry; }
    Attribute_cls& GetCopy() override { return mCopy; }
    MultiInputPanel_cls* CreateControls(wxWindow* parent, const SceneObj_cls&) override {
        return mCopy.CreateControls(parent);
    }
    bool UpdateRowVisibility(MultiInputPanel_cls& panel, const SceneObj_cls& object) override {
        return RowsFor(mCopy, panel, object);
    }
    bool ApplyPickedTarget(const wxString& path) override { return PickFor(mEntry, path); }

private:
    Entry& mEntry;
    Copy mCopy;
};

// The section of an entry whose class is registered with Entry: null (and
// logged) when the entry is of another type, so a mismatched registration
// shows no section instead of misreading the entry.
template <class Entry, class Copy> std::unique_ptr<ModifierSection> MakeSection(Attribute_cls& entry) {
    auto* typed = dynamic_cast<Entry*>(&entry);
    if (!typed) {
        wxLogWarning("The entry \"%s\" is not of the class its name says (%s); it gets no section.",
                     entry.GetName(), entry.GetClassName());
        return nullptr;
    }
    return std::make_unique<SectionOf<Entry, Copy>>(*typed);
}

struct SectionRow {
    const char* className;
    ModifierSectionFactory::Creator create;
    ModifierSectionFlags flags;
};

// The add menu by object class, in menu order (modifiers, then data
// processors); "" lists what every object offers first.
struct AddMenuRow {
    const char* objectClass;
    std::vector<const char*> modifiers;
    std::vector<const char*> dataProcs;
};

const std::vector<AddMenuRow>& AddMenuRows() {
    static const std::vector<AddMenuRow> rows = {
        {"", {"Tracking_cls", "ArrayCopy_cls"}, {}},
        {"Primitive_cls", {"TexSpaceMod_cls", "SequenceRemap_cls"}, {}},
        {"VolumeBox_cls",
         {"Trimming_cls", "TexSpaceMod_cls", "SequenceRemap_cls", "VolumeMask_cls", "VolumeCoord_cls",
          "NestedVolume_cls"},
         {"VolumeBoolean_cls", "VolumeDownsize_cls"}},
        {"Particle_cls",
         {"ParticleBoolean_cls", "ParticleFiltering_cls", "ParticleTweak_cls", "ModifyApparentSize_cls",
          "ModifyParticleSize_cls", "SequenceRemap_cls"},
         {"ParticleDownsizing_cls", "ParticleExclude_cls", "ParticleMerge_cls"}},
        {"Streamline_cls",
         {"SequenceRemap_cls", "Trimming_cls", "TexSpaceMod_cls"},
         {"StreamFiltering_cls", "StreamSetAlpha_cls", "StreamTransform_cls"}},
        {"HeightField_cls", {"SequenceRemap_cls", "TexSpaceMod_cls"}, {}},
    };
    return rows;
}

} // namespace

void RegisterModifierSections() {
    // Kinds still to come (trimming, nested volume, the booleans, volume
    // downsize, the streamline processors) join with a row here once their
    // panel copy exists.
    const SectionRow rows[] = {
        {"Tracking_cls", MakeSection<Tracking_cls, TrackingPanel_cls>, {6141, "Tracking", "Tracking", "ALL"}},
        {"ArrayCopy_cls", MakeSection<ArrayCopy_cls, ArrayCopyPanel_cls>, {6142, "ArrayCopy", "ArrayCopy"}},
        {"ModifyApparentSize_cls",
         MakeSection<ModifyApparentSize_cls, ModifyApparentSizePanel_cls>,
         {6143, "Modify Apparent Size", "ModifyApparentSize"}},
        {"ModifyParticleSize_cls",
         MakeSection<ModifyParticleSize_cls, ModifyParticleSizePanel_cls>,
         {6144, "Modify Particle Size or Alpha", "ModifyParticleSizeOrAlpha"}},
        {"ParticleFiltering_cls",
         MakeSection<ParticleFiltering_cls, ParticleFilteringPanel_cls>,
         {6147, "Particle Filtering", "ParticleFiltering"}},
        {"ParticleTweak_cls",
         MakeSection<ParticleTweak_cls, ParticleTweakPanel_cls>,
         {6148, "Particle Tweak", "ParticleTweak"}},
        {"TexSpaceMod_cls",
         MakeSection<TexSpaceMod_cls, TexSpaceModPanel_cls>,
         {6150, "Texture Space Modifier", "TextureSpaceModifier"}},
        {"SequenceRemap_cls",
         MakeSection<SequenceRemap_cls, SequenceRemapPanel_cls>,
         {6151, "Sequence Remap", "SequenceRemap"}},
        {"ParticleDownsizing_cls",
         MakeSection<ParticleDownsizing_cls, ParticleDownsizingPanel_cls>,
         {6156, "Particle Downsizing", "ParticleDownsizing"}},
        {"ParticleExclude_cls",
         MakeSection<ParticleExclude_cls, ParticleExcludePanel_cls>,
         {6157, "Particle Exclude", "ParticleExclude"}},
        {"ParticleMerge_cls",
         MakeSection<ParticleMerge_cls, ParticleExcludePanel_cls>,
         {6158, "Particle Merge", "ParticleMerge", "PARTICLE"}},
        {"VolumeCoord_cls",
         MakeSection<VolumeCoord_cls, VolumeCoordPanel_cls>,
         {6152, "Volume Coordinates", "VolumeCoordinate"}},
        {"VolumeMask_cls",
         MakeSection<VolumeMask_cls, VolumeMaskPanel_cls>,
         {6153, "Volume Mask", "VolumeMask"}},
    };
    for (const SectionRow& row : rows)
        ModifierSectionFactory::Register(row.className, row.create, row.flags);
}

std::vector<wxString> AddableEntryClasses(const wxString& objectClass, bool dataProc) {
    std::vector<wxString> out;
    for (const AddMenuRow& row : AddMenuRows()) {
        if (*row.objectClass != '\0' && objectClass != row.objectClass) continue;
        for (const char* c : dataProc ? row.dataProcs : row.modifiers) {
            const ModifierFlags* kind = ModifierFactory::FindFlags(c);
            const ModifierSectionFlags* section = ModifierSectionFactory::FindFlags(c);
            if (kind && kind->dataProc == dataProc && section && section->menuId != 0) out.push_back(c);
        }
    }
    return out;
}

wxString EntryClassOfMenuId(int menuId) {
    for (const AddMenuRow& row : AddMenuRows())
        for (const auto* list : {&row.modifiers, &row.dataProcs})
            for (const char* c : *list) {
                const ModifierSectionFlags* section = ModifierSectionFactory::FindFlags(c);
                if (section && section->menuId == menuId) return c;
            }
    return wxString();
}
