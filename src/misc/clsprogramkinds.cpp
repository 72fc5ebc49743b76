/*
 * Ties class names, given as strings, to the code that creates and shows the program's scene
 * objects, modifiers, data processors, materials, panels and scene filters. RegisterProgramKinds
 * runs one table per family and hands its rows to that family's factories; panels have no table
 * and are registered directly by type. Where a family has a page or section, the same string keys
 * both it and the creator, so one name leads to both. The modifier and filter passes also record
 * their names in two static lists, which ProgramModifierKinds and ProgramFilterKinds copy out;
 * until registration has run, both lists are empty.
 */
#include "misc/clsprogramkinds.h"

#include <algorithm>
#include <memory>

#include "core/clscommandids.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsbooleanmodifierpanel.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "modifier/clsmodifyparticlesizepanel.h"
#include "modifier/clsnestedvolumepanel.h"
#include "modifier/clsparticledownsizingpanel.h"
#include "modifier/clsparticleexcludepanel.h"
#include "modifier/clsparticlefilteringpanel.h"
#include "modifier/clsparticletweakpanel.h"
#include "modifier/clssequenceremappanel.h"
#include "modifier/clstexspacemodpanel.h"
#include "modifier/clstrackingpanel.h"
#include "modifier/clsvolumecoordpanel.h"
#include "modifier/clsvolumemaskpanel.h"
#include "panel/clsmodifierrows.h"
#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clsglare.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "filter/clsremovealpha.h"
#include "filter/clsssao.h"
#include "glcanvas/clsglcanvaspanel.h"
#include "modifier/clsarraycopy.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsmodifyapparentsize.h"
#include "modifier/clsmodifyparticlesize.h"
#include "modifier/clsnestedvolume.h"
#include "modifier/clsparticledownsizing.h"
#include "modifier/clsparticleexclude.h"
#include "modifier/clsparticlefiltering.h"
#include "modifier/clsparticlefilteringexe.h"
#include "modifier/clsparticlemerge.h"
#include "modifier/clsparticletweak.h"
#include "modifier/clssequenceremap.h"
#include "modifier/clsstreamfiltering.h"
#include "modifier/clsstreamfilteringexe.h"
#include "modifier/clsstreamsetalpha.h"
#include "modifier/clsstreamtransform.h"
#include "modifier/clsstreamtransformexe.h"
#include "modifier/clstexspacemod.h"
#include "modifier/clstracking.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumedownsize.h"
#include "modifier/clsvolumemask.h"
#include "modifier/clstrimming.h"
#include "panel/clscamerapanel.h"
#include "panel/clscustomgridpanel.h"
#include "panel/clsstreamlinepanel.h"
#include "panel/clslightsourcepanel.h"
#include "panel/clsmeshobjpanel.h"
#include "panel/clsfiltersection.h"
#include "panel/clsblurbuffer.h"
#include "panel/clsexposurebuffer.h"
#include "panel/clsfilterdepthbuffer.h"
#include "panel/clsfocalblurbuffer.h"
#include "panel/clsglarebuffer.h"
#include "panel/clslegendbuffer.h"
#include "panel/clsoverlaybuffer.h"
#include "panel/clsremovealphabuffer.h"
#include "panel/clsssaobuffer.h"
#include "panel/clsisosurfacepanel.h"
#include "panel/clsheightfieldpanel.h"
#include "panel/clsmodifiersection.h"
#include "panel/clsobjectpage.h"
#include "panel/clsconsolectrl.h"
#include "panel/clstextentryctrl.h"
#include "panel/clspanelfactory.h"
#include "panel/clsparticlepanel.h"
#include "panel/clsprimitivepanel.h"
#include "panel/clsvolumeboxpanel.h"
#include "panel/clstextobjpanel.h"
#include "panel/clsworldpanel.h"
#include "property/clsoutliner.h"
#include "param/clsmaterialkinds.h"
#include "param/clsmodifierfactory.h"
#include "property/clsproperty.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsheightfield.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscustomgrid.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clsworld.h"
#include "timeline/clscolorcurveeditor.h"
#include "timeline/clsgrapheditor.h"
#include "timeline/clstimeline.h"

namespace {

// The list is a function-local static, so it is built on first use and does not depend on the
// order in which source files initialise their globals. Callers get a reference and may append to
// it. Nothing locks it, so registration must be over before another thread reads the list.
std::vector<wxString>& ModifierKindClasses() {
    static std::vector<wxString> classes;
    return classes;
}

// Kept apart from the modifier list so that each family's names can be asked for alone; the same
// first-use and no-lock rules hold here.
std::vector<wxString>& FilterKindClasses() {
    static std::vector<wxString> classes;
    return classes;
}

// Keeps a name list free of duplicates and in order of first insertion. If the modifier table were
// registered a second time, "Tracking_cls" would be found at index 0 and not pushed, and the list
// would stay at its 21 names. The search is linear, which is cheap for lists this short.
void AddOnce(std::vector<wxString>& list, const wxString& className) {
    if (std::find(list.begin(), list.end(), className) == list.end()) list.push_back(className);
}

using PageMaker = std::unique_ptr<ObjectPage> (*)(SceneObj_cls& object);

// One scene-object kind: its class name, factory, what other code asks of
// it, and the page the property panel shows for it.
struct SceneObjKindRow {
    // Key for both the object factory and the page factory. Modifier rows use the same strings to
    // say which object's add menu they belong to, and material rows to name the object that takes
    // them, so "Particle_cls" has to be spelt alike in all three tables.
    const char* className;
    // Called with parent, type and name, the signature that Make has; kinds with a Create function
    // of their own put that here instead.
    SceneObjFactory::Creator create;
    // Holds role bits joined with |, a function for the type name or null, and the draw group.
    // Role 0 means the kind claims no role, as for text objects and custom grids.
    SceneObjKind kind;
    // The pointer type mentions only SceneObj_cls, and the compiler cannot compare the template
    // arguments with the className string. The object class given to MakeObjectPage must therefore
    // be the one this row creates.
    PageMaker page;
};

// Gives a constructor the shape of a factory function, since the address of a constructor cannot
// be taken. The type string is passed on to the object, and the unique_ptr to T converts to one of
// the base class, so ownership goes to the caller.
template <class T>
std::unique_ptr<SceneObj_cls> Make(ParentObj_cls* parent, const wxString& type, const wxString& name) {
    return std::make_unique<T>(parent, type, name);
}

// Registers the twelve scene-object kinds. The table exists only during the call, but the names in
// it are string literals and outlive it.
void RegisterSceneObjKinds() {
    // Fields are filled by position, so a row must follow the order of SceneObjKindRow. Only
    // lights and primitives supply a type-name function; the other rows pass null. Roles add up:
    // VolumeBox_cls is a volume, a solid and a data sequence at once, while Isosurface_cls is only
    // a solid and Streamline_cls only a data sequence.
    const SceneObjKindRow rows[] = {
        {"Camera_cls",
         Camera_cls::Create,
         {SceneObjRole_Camera, nullptr, SceneObjDrawGroup::Other},
         &MakeObjectPage<CameraPage, Camera_cls>},
        {"LightSource_cls",
         Make<LightSource_cls>,
         {SceneObjRole_Light, LightTypeName, SceneObjDrawGroup::Light},
         &MakeObjectPage<LightSourcePage, LightSource_cls>},
        {"Primitive_cls",
         Make<Primitive_cls>,
         {SceneObjRole_Solid, PrimitiveTypeName, SceneObjDrawGroup::Other},
         &MakeObjectPage<PrimitivePage, Primitive_cls>},
        {"World_cls",
         World_cls::Create,
         {SceneObjRole_World, nullptr, SceneObjDrawGroup::World},
         &MakeObjectPage<WorldPage, World_cls>},
        {"TextObj_cls",
         TextObj_cls::Create,
         {0, nullptr, SceneObjDrawGroup::Text},
         &MakeObjectPage<TextObjPage, TextObj_cls>},
        {"CustomGrid_cls",
         CustomGrid_cls::Create,
         {0, nullptr, SceneObjDrawGroup::Other},
         &MakeObjectPage<CustomGridPage, CustomGrid_cls>},
        {"MeshObj_cls",
         MeshObj_cls::Create,
         {SceneObjRole_Solid, nullptr, SceneObjDrawGroup::Other},
         &MakeObjectPage<MeshObjPage, MeshObj_cls>},
        {"Particle_cls",
         Particle_cls::Create,
         {SceneObjRole_Particle | SceneObjRole_DataSequence, nullptr, SceneObjDrawGroup::Particle},
         &MakeObjectPage<ParticlePage, Particle_cls>},
        {"VolumeBox_cls",
         VolumeBox_cls::Create,
         {SceneObjRole_Volume | SceneObjRole_Solid | SceneObjRole_DataSequence, nullptr,
          SceneObjDrawGroup::Volume},
         &MakeObjectPage<VolumeBoxPage, VolumeBox_cls>},
        {"Isosurface_cls",
         Isosurface_cls::Create,
         {SceneObjRole_Solid, nullptr, SceneObjDrawGroup::Other},
         &MakeObjectPage<IsosurfacePage, Isosurface_cls>},
        {"Streamline_cls",
         Streamline_cls::Create,
         {SceneObjRole_DataSequence, nullptr, SceneObjDrawGroup::Streamline},
         &MakeObjectPage<StreamlinePage, Streamline_cls>},
        {"HeightField_cls",
         HeightField_cls::Create,
         {SceneObjRole_DataSequence, nullptr, SceneObjDrawGroup::Other},
         &MakeObjectPage<HeightFieldPage, HeightField_cls>},
    };
    // Both factories are filled from the same row, so no kind in the table can end up with a
    // creator but no page entry, or the reverse.
    for (const SceneObjKindRow& row : rows) {
        SceneObjFactory::Register(row.className, row.create, row.kind);
        ObjectPageFactory::Register(row.className, row.page);
    }
}

// One modifier or data-processor kind: its class name, factory and flags,
// its section on the page, its add-menu item and its place in the add menu
// of each object class ("" for every object).
struct ModifierKindRow {
    // The name of the kind, which need not be a C++ class: "ParticleBoolean_cls" and
    // "VolumeBoolean_cls" are both made from BooleanModifier_cls. Each row needs its own name,
    // because AddOnce would drop a repeated one from the list.
    const char* className;
    // Takes the entry's name and the name of an object, as MakeEntry does; no class name is passed
    // in.
    ModifierFactory::Creator create;
    // An empty {} in a row leaves the flags at their defaults. Other rows take them from a
    // function of the modifier class, of its Exe class, or from VolumeRoleFlags.
    ModifierFlags flags;
    // An instance of MakeModifierSection that joins the modifier class, its panel class and its
    // rows. Kinds may share a panel: ParticleMerge_cls uses the panel and rows of
    // ParticleExclude_cls.
    ModifierSectionFactory::Creator section;
    // Starts with the add command's id and ends with the menu places, each an object class and a
    // position. VolumeCoord_cls alone gives a further value after the places; in the other rows
    // that field keeps its default.
    ModifierSectionFlags page;
};

// The common creator for modifiers, data processors and materials whose constructor takes just
// these two names. The boolean kinds cannot use it: two rows share one class, and nothing passed
// here would tell them apart, so they have separate create functions.
template <class T>
std::unique_ptr<Attribute_cls> MakeEntry(const wxString& name, const wxString& objectName) {
    return std::make_unique<T>(name, objectName);
}

// Registers the 21 modifier and data-processor kinds. The order of the rows is also the order of
// the names that ProgramModifierKinds returns, so moving a row changes that result even when its
// menu positions stay the same.
void RegisterModifierKinds() {
    using namespace CommandId;
    // Positions count from 0 for each object class, in two runs: one over the rows before
    // VolumeBoolean_cls and a fresh one from that row on. For Particle_cls the first run goes from
    // ParticleBoolean_cls at 0 to SequenceRemap_cls at 5, and the second from
    // ParticleDownsizing_cls at 0 to ParticleMerge_cls at 2. Rows need not stand in position
    // order, so look for the highest number in the right run before adding one. A kind can have
    // several places, as TexSpaceMod_cls has four.
    const ModifierKindRow rows[] = {
        {"Tracking_cls",
         MakeEntry<Tracking_cls>,
         {},
         MakeModifierSection<Tracking_cls, TrackingPanel_cls, TrackingRows>,
         {kAddTracking, "Tracking", "Tracking", "ALL", {{"", 0}}}},
        {"ArrayCopy_cls",
         MakeEntry<ArrayCopy_cls>,
         {},
         MakeModifierSection<ArrayCopy_cls, ArrayCopyPanel_cls, ArrayCopyRows>,
         {kAddArrayCopy, "ArrayCopy", "ArrayCopy", nullptr, {{"", 1}}}},
        {"ModifyApparentSize_cls",
         MakeEntry<ModifyApparentSize_cls>,
         ModifyApparentSize_cls::Flags(),
         MakeModifierSection<ModifyApparentSize_cls, ModifyApparentSizePanel_cls, ModifyApparentSizeRows>,
         {kAddModifyApparentSize,
          "Modify Apparent Size",
          "ModifyApparentSize",
          nullptr,
          {{"Particle_cls", 3}}}},
        {"ModifyParticleSize_cls",
         MakeEntry<ModifyParticleSize_cls>,
         ModifyParticleSize_cls::Flags(),
         MakeModifierSection<ModifyParticleSize_cls, ModifyParticleSizePanel_cls, ModifyParticleSizeRows>,
         {kAddModifyParticleSize,
          "Modify Particle Size or Alpha",
          "ModifyParticleSizeOrAlpha",
          nullptr,
          {{"Particle_cls", 4}}}},
        {"NestedVolume_cls",
         MakeEntry<NestedVolume_cls>,
         VolumeRoleFlags(VolumeRole::Nest),
         MakeModifierSection<NestedVolume_cls, NestedVolumePanel_cls, NestedVolumeRows>,
         {kAddNestedVolume, "Nested Volume", "NestedVolume", "VOLUME", {{"VolumeBox_cls", 5}}}},
        {"ParticleBoolean_cls",
         BooleanModifier_cls::CreateParticle,
         BooleanModifier_cls::ParticleFlags(),
         MakeModifierSection<BooleanModifier_cls, BooleanModifierPanel_cls, BooleanRows>,
         {kAddParticleBoolean, "Particle Boolean", "ParticleBoolean", "ALL", {{"Particle_cls", 0}}}},
        {"ParticleFiltering_cls",
         MakeEntry<ParticleFiltering_cls>,
         ParticleFilteringExe_cls::Flags(),
         MakeModifierSection<ParticleFiltering_cls, ParticleFilteringPanel_cls, ParticleFilteringRows>,
         {kAddParticleFiltering, "Particle Filtering", "ParticleFiltering", nullptr, {{"Particle_cls", 1}}}},
        {"ParticleTweak_cls",
         MakeEntry<ParticleTweak_cls>,
         {},
         MakeModifierSection<ParticleTweak_cls, ParticleTweakPanel_cls, ParticleTweakRows>,
         {kAddParticleTweak, "Particle Tweak", "ParticleTweak", nullptr, {{"Particle_cls", 2}}}},
        {"Trimming_cls",
         MakeEntry<Trimming_cls>,
         Trimming_cls::Flags(),
         MakeModifierSection<Trimming_cls, TrimmingPanel_cls, TrimmingRows>,
         {kAddTrimming, "Trimming", "Trimming", nullptr, {{"VolumeBox_cls", 0}, {"Streamline_cls", 1}}}},
        {"TexSpaceMod_cls",
         MakeEntry<TexSpaceMod_cls>,
         {},
         MakeModifierSection<TexSpaceMod_cls, TexSpaceModPanel_cls, TexSpaceModRows>,
         {kAddTexSpaceMod,
          "Texture Space Modifier",
          "TextureSpaceModifier",
          nullptr,
          {{"Primitive_cls", 0}, {"VolumeBox_cls", 1}, {"Streamline_cls", 2}, {"HeightField_cls", 1}}}},
        {"SequenceRemap_cls",
         MakeEntry<SequenceRemap_cls>,
         {},
         MakeModifierSection<SequenceRemap_cls, SequenceRemapPanel_cls, SequenceRemapRows>,
         {kAddSequenceRemap,
          "Sequence Remap",
          "SequenceRemap",
          nullptr,
          {{"Primitive_cls", 1},
           {"VolumeBox_cls", 2},
           {"Particle_cls", 5},
           {"Streamline_cls", 0},
           {"HeightField_cls", 0}}}},
        {"VolumeCoord_cls",
         MakeEntry<VolumeCoord_cls>,
         VolumeRoleFlags(VolumeRole::Coord),
         MakeModifierSection<VolumeCoord_cls, VolumeCoordPanel_cls, VolumeCoordRows>,
         {kAddVolumeCoord,
          "Volume Coordinates",
          "VolumeCoordinate",
          nullptr,
          {{"VolumeBox_cls", 4}},
          "CustomCoord"}},
        {"VolumeMask_cls",
         MakeEntry<VolumeMask_cls>,
         VolumeRoleFlags(VolumeRole::Mask),
         MakeModifierSection<VolumeMask_cls, VolumeMaskPanel_cls, VolumeMaskRows>,
         {kAddVolumeMask, "Volume Mask", "VolumeMask", nullptr, {{"VolumeBox_cls", 3}}}},
        {"VolumeBoolean_cls",
         BooleanModifier_cls::CreateVolume,
         BooleanModifier_cls::VolumeFlags(),
         MakeModifierSection<BooleanModifier_cls, BooleanModifierPanel_cls, BooleanRows>,
         {kAddVolumeBoolean, "Volume Boolean", "VolumeBoolean", "SOLID", {{"VolumeBox_cls", 0}}}},
        {"VolumeDownsize_cls",
         MakeEntry<VolumeDownsize_cls>,
         VolumeDownsize_cls::Flags(),
         MakeModifierSection<VolumeDownsize_cls, VolumeDownsizePanel_cls, VolumeDownsizeRows>,
         {kAddVolumeDownsize, "Volume Downsize", "VolumeDownsize", nullptr, {{"VolumeBox_cls", 1}}}},
        {"ParticleDownsizing_cls",
         MakeEntry<ParticleDownsizing_cls>,
         ParticleDownsizing_cls::Flags(),
         MakeModifierSection<ParticleDownsizing_cls, ParticleDownsizingPanel_cls, ParticleDownsizingRows>,
         {kAddParticleDownsizing,
          "Particle Downsizing",
          "ParticleDownsizing",
          nullptr,
          {{"Particle_cls", 0}}}},
        {"ParticleExclude_cls",
         MakeEntry<ParticleExclude_cls>,
         ParticleExclude_cls::Flags(),
         MakeModifierSection<ParticleExclude_cls, ParticleExcludePanel_cls, ParticleExcludeRows>,
         {kAddParticleExclude, "Particle Exclude", "ParticleExclude", nullptr, {{"Particle_cls", 1}}}},
        {"ParticleMerge_cls",
         MakeEntry<ParticleMerge_cls>,
         ParticleMerge_cls::Flags(),
         MakeModifierSection<ParticleMerge_cls, ParticleExcludePanel_cls, ParticleExcludeRows>,
         {kAddParticleMerge, "Particle Merge", "ParticleMerge", "PARTICLE", {{"Particle_cls", 2}}}},
        {"StreamFiltering_cls",
         MakeEntry<StreamFiltering_cls>,
         StreamFilteringExe_cls::Flags(),
         MakeModifierSection<StreamFiltering_cls, StreamFilteringPanel_cls, StreamFilteringRows>,
         {kAddStreamFiltering, "Streamline Filtering", "StreamFiltering", nullptr, {{"Streamline_cls", 0}}}},
        {"StreamSetAlpha_cls",
         MakeEntry<StreamSetAlpha_cls>,
         StreamSetAlpha_cls::Flags(),
         MakeModifierSection<StreamSetAlpha_cls, StreamSetAlphaPanel_cls, StreamSetAlphaRows>,
         {kAddStreamSetAlpha, "Streamline SetAlph", "StreamSetAlpha", nullptr, {{"Streamline_cls", 1}}}},
        {"StreamTransform_cls",
         MakeEntry<StreamTransform_cls>,
         StreamTransformExe_cls::Flags(),
         MakeModifierSection<StreamTransform_cls, StreamTransformPanel_cls, StreamTransformRows>,
         {kAddStreamTransform, "Streamline Transform", "StreamTransform", nullptr, {{"Streamline_cls", 2}}}},
    };
    // One name goes to the list, the modifier factory and the section registry, so a name read
    // from ProgramModifierKinds is one that has been passed to both of the others.
    for (const ModifierKindRow& row : rows) {
        AddOnce(ModifierKindClasses(), row.className);
        ModifierFactory::Register(row.className, row.create, row.flags);
        RegisterModifierSection(row.className, row.section, row.page);
    }
}

// One scene filter kind: its class name, factory, its section on the scene
// filter page and its add-menu item, in menu order.
struct FilterKindRow {
    // Key for the filter factory and the filter section, and the entry in the list of filter
    // names.
    const char* className;
    // Takes the filter's name only; unlike a modifier's creator it gets no object name.
    FilterFactory::Creator create;
    FilterSectionFactory::Creator section;
    // Holds the add command's id, two strings and the position. The strings need not follow the
    // class name: FilterDepth_cls carries "Depth Buffer".
    FilterSectionFlags page;
};

// Does for filters what MakeEntry does for modifiers, with a single constructor argument and
// FilterBase_cls as the common base.
template <class T> std::unique_ptr<FilterBase_cls> MakeFilter(const wxString& name) {
    return std::make_unique<T>(name);
}

// Registers the nine scene filters. Positions run from 0 for Exposure_cls to 8 for FilterDepth_cls
// and agree with the row order, so a filter put in the middle means renumbering the rows after it.
void RegisterFilterKinds() {
    using namespace CommandId;
    const FilterKindRow rows[] = {
        {"Exposure_cls",
         MakeFilter<Exposure_cls>,
         MakeFilterSection<Exposure_cls, ExposureBuffer_cls>,
         {kAddExposure, "Exposure", "Exposure", 0}},
        {"Blur_cls",
         MakeFilter<Blur_cls>,
         MakeFilterSection<Blur_cls, BlurBuffer_cls>,
         {kAddBlur, "Blur", "Blur", 1}},
        {"FocalBlur_cls",
         MakeFilter<FocalBlur_cls>,
         MakeFilterSection<FocalBlur_cls, FocalBlurBuffer_cls>,
         {kAddFocalBlur, "Focal Blur", "FocalBlur", 2}},
        {"Glare_cls",
         MakeFilter<Glare_cls>,
         MakeFilterSection<Glare_cls, GlareBuffer_cls>,
         {kAddGlare, "Glare", "Glare", 3}},
        {"RemoveAlpha_cls",
         MakeFilter<RemoveAlpha_cls>,
         MakeFilterSection<RemoveAlpha_cls, RemoveAlphaBuffer_cls>,
         {kAddRemoveAlpha, "Remove Alpha", "Remove Alpha", 4}},
        {"Overlay_cls",
         MakeFilter<Overlay_cls>,
         MakeFilterSection<Overlay_cls, OverlayBuffer_cls>,
         {kAddOverlay, "Overlay", "Overlay", 5}},
        {"Legend_cls",
         MakeFilter<Legend_cls>,
         MakeFilterSection<Legend_cls, LegendBuffer_cls>,
         {kAddLegend, "Legend", "Legend", 6}},
        {"SSAO_cls",
         MakeFilter<SSAO_cls>,
         MakeFilterSection<SSAO_cls, SSAOBuffer_cls>,
         {kAddSSAO, "SSAO", "SSAO", 7}},
        {"FilterDepth_cls",
         MakeFilter<FilterDepth_cls>,
         MakeFilterSection<FilterDepth_cls, FilterDepthBuffer_cls>,
         {kAddFilterDepth, "Depth Buffer", "Depth Buffer", 8}},
    };
    // The list is filled in row order, so ProgramFilterKinds starts with Exposure_cls and ends
    // with FilterDepth_cls.
    for (const FilterKindRow& row : rows) {
        AddOnce(FilterKindClasses(), row.className);
        FilterFactory::Register(row.className, row.create);
        RegisterFilterSection(row.className, row.section, row.page);
    }
}

} // namespace

// One material kind: its class name, the object class that takes it and what
// the object picker lists under one besides its groups.
struct MaterialKindRow {
    const char* className;
    MaterialKindFactory::Creator create;
    // Names the object class first, then the extra picker entry, where null means there is none.
    // Particle materials add "CustomDependScript"; streamline materials add nothing.
    MaterialKindFlags flags;
};

// Materials are created through MakeEntry like modifiers but go to a factory of their own. Their
// names are not added to either list, so ProgramModifierKinds does not report them.
void RegisterMaterialKinds() {
    const MaterialKindRow rows[] = {
        {"MaterialParticle_cls", MakeEntry<MaterialParticle_cls>, {"Particle_cls", "CustomDependScript"}},
        {"MaterialStreamline_cls", MakeEntry<MaterialStreamline_cls>, {"Streamline_cls", nullptr}},
    };
    for (const MaterialKindRow& row : rows)
        MaterialKindFactory::Register(row.className, row.create, row.flags);
}

// Fills the factories for all families; a kind cannot be created by name through them until its
// step here has run. A second call would leave the two name lists unchanged, thanks to AddOnce,
// but would pass every kind to its factory again.
void RegisterProgramKinds() {
    RegisterSceneObjKinds();
    RegisterModifierKinds();
    RegisterMaterialKinds();
    // Panels are keyed by a short upper-case name rather than by their class name, so
    // GLCanvasPanel_cls is asked for as "VIEW3D". Only the type and the key are needed, which is
    // why there is no row table.
    PanelFactory::Register<GLCanvasPanel_cls>("VIEW3D");
    PanelFactory::Register<Timeline_cls>("TIMELINE");
    PanelFactory::Register<Property_cls>("PROPERTY");
    PanelFactory::Register<GraphEditor_cls>("GRAPH");
    PanelFactory::Register<ColorCurveEditor_cls>("COLOR_CURVE");
    PanelFactory::Register<ConsoleCtrl_cls>("CONSOLE");
    PanelFactory::Register<TextEntryCtrl_cls>("TEXT_EDITOR");
    PanelFactory::Register<Outliner_cls>("OUTLINER");
    RegisterFilterKinds();
}

// Returns a copy, so the caller can sort or trim it without disturbing the registered list.
std::vector<wxString> ProgramModifierKinds() {
    return ModifierKindClasses();
}

// Also a copy, and empty if RegisterProgramKinds has not run yet.
std::vector<wxString> ProgramFilterKinds() {
    return FilterKindClasses();
}
