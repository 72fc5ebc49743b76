#include "misc/clsprogramkinds.h"

#include <memory>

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
#include "modifier/clsstreamsetalpha.h"
#include "modifier/clsstreamtransform.h"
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
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clsworld.h"
#include "timeline/clscolorcurveeditor.h"
#include "timeline/clsgrapheditor.h"
#include "timeline/clstimeline.h"

namespace {

using PageMaker = std::unique_ptr<ObjectPage> (*)(SceneObj_cls& object);

// One scene-object kind: its class name, factory, what other code asks of
// it, and the page the property panel shows for it.
struct SceneObjKindRow {
    const char* className;
    SceneObjFactory::Creator create;
    SceneObjKind kind;
    PageMaker page;
};

template <class T>
std::unique_ptr<SceneObj_cls> Make(ParentObj_cls* parent, const wxString& type, const wxString& name) {
    return std::make_unique<T>(parent, type, name);
}

void RegisterSceneObjKinds() {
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
    for (const SceneObjKindRow& row : rows) {
        SceneObjFactory::Register(row.className, row.create, row.kind);
        ObjectPageFactory::Register(row.className, row.page);
    }
}

} // namespace

void RegisterProgramKinds() {
    RegisterSceneObjKinds();
    ModifierFactory::Register<SequenceRemap_cls>("SequenceRemap_cls", ModifierFlags{});
    ModifierFactory::Register<ParticleTweak_cls>("ParticleTweak_cls", ModifierFlags{});
    ModifierFactory::Register<ParticleFiltering_cls>("ParticleFiltering_cls",
                                                     ParticleFilteringExe_cls::Flags());
    ModifierFactory::Register<Tracking_cls>("Tracking_cls", ModifierFlags{});
    ModifierFactory::Register<ArrayCopy_cls>("ArrayCopy_cls", ModifierFlags{});
    ModifierFactory::Register<TexSpaceMod_cls>("TexSpaceMod_cls", ModifierFlags{});
    ModifierFactory::Register<ModifyApparentSize_cls>("ModifyApparentSize_cls",
                                                      ModifyApparentSize_cls::Flags());
    ModifierFactory::Register<ModifyParticleSize_cls>("ModifyParticleSize_cls",
                                                      ModifyParticleSize_cls::Flags());
    ModifierFactory::Register<ParticleDownsizing_cls>("ParticleDownsizing_cls",
                                                      ParticleDownsizing_cls::Flags());
    ModifierFactory::Register<ParticleExclude_cls>("ParticleExclude_cls", ParticleExclude_cls::Flags());
    ModifierFactory::Register<ParticleMerge_cls>("ParticleMerge_cls", ParticleMerge_cls::Flags());
    ModifierFactory::Register<NestedVolume_cls>("NestedVolume_cls", VolumeRoleFlags(VolumeRole::Nest));
    ModifierFactory::Register<VolumeDownsize_cls>("VolumeDownsize_cls", VolumeDownsize_cls::Flags());
    ModifierFactory::Register<Trimming_cls>("Trimming_cls", VolumeRoleFlags(VolumeRole::Trim));
    ModifierFactory::Register<VolumeCoord_cls>("VolumeCoord_cls", VolumeRoleFlags(VolumeRole::Coord));
    ModifierFactory::Register<VolumeMask_cls>("VolumeMask_cls", VolumeRoleFlags(VolumeRole::Mask));
    ModifierFactory::Register<StreamFiltering_cls>("StreamFiltering_cls", ModifierFlags{true});
    ModifierFactory::Register<StreamSetAlpha_cls>("StreamSetAlpha_cls", ModifierFlags{true});
    ModifierFactory::Register<StreamTransform_cls>("StreamTransform_cls", ModifierFlags{true});
    ModifierFactory::Register("ParticleBoolean_cls", BooleanModifier_cls::CreateParticle,
                              BooleanModifier_cls::ParticleFlags());
    ModifierFactory::Register("VolumeBoolean_cls", BooleanModifier_cls::CreateVolume,
                              BooleanModifier_cls::VolumeFlags());
    RegisterModifierSections();
    PanelFactory::Register<GLCanvasPanel_cls>("VIEW3D");
    PanelFactory::Register<Timeline_cls>("TIMELINE");
    PanelFactory::Register<Property_cls>("PROPERTY");
    PanelFactory::Register<GraphEditor_cls>("GRAPH");
    PanelFactory::Register<ColorCurveEditor_cls>("COLOR_CURVE");
    PanelFactory::Register<ConsoleCtrl_cls>("CONSOLE");
    PanelFactory::Register<TextEntryCtrl_cls>("TEXT_EDITOR");
    PanelFactory::Register<Outliner_cls>("OUTLINER");
    FilterFactory::Register<Exposure_cls>("Exposure_cls");
    FilterFactory::Register<Blur_cls>("Blur_cls");
    FilterFactory::Register<FocalBlur_cls>("FocalBlur_cls");
    FilterFactory::Register<RemoveAlpha_cls>("RemoveAlpha_cls");
    FilterFactory::Register<FilterDepth_cls>("FilterDepth_cls");
    FilterFactory::Register<Legend_cls>("Legend_cls");
    FilterFactory::Register<Overlay_cls>("Overlay_cls");
    FilterFactory::Register<Glare_cls>("Glare_cls");
    FilterFactory::Register<SSAO_cls>("SSAO_cls");
    RegisterFilterSections();
}
