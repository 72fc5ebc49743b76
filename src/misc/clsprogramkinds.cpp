#include "misc/clsprogramkinds.h"

#include "filter/clsblur.h"
#include "filter/clsexposure.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsfocalblur.h"
#include "filter/clsremovealpha.h"
#include "glcanvas/clsglcanvaspanel.h"
#include "modifier/clsparticletweak.h"
#include "modifier/clssequenceremap.h"
#include "panel/clspanelfactory.h"
#include "property/clsoutliner.h"
#include "property/clsproperty.h"
#include "param/clsmodifierfactory.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscustomgrid.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clsworld.h"
#include "timeline/clstimeline.h"

void RegisterProgramKinds() {
    SceneObjFactory::Register("Camera_cls", Camera_cls::Create);
    SceneObjFactory::Register<LightSource_cls>("LightSource_cls");
    SceneObjFactory::Register<Primitive_cls>("Primitive_cls");
    SceneObjFactory::Register("World_cls", World_cls::Create);
    SceneObjFactory::Register("TextObj_cls", TextObj_cls::Create);
    SceneObjFactory::Register("CustomGrid_cls", CustomGrid_cls::Create);
    SceneObjFactory::Register("MeshObj_cls", MeshObj_cls::Create);
    SceneObjFactory::Register("Particle_cls", Particle_cls::Create);
    ModifierFactory::Register<SequenceRemap_cls>("SequenceRemap_cls", ModifierFlags{});
    ModifierFactory::Register<ParticleTweak_cls>("ParticleTweak_cls", ModifierFlags{});
    PanelFactory::Register<GLCanvasPanel_cls>("VIEW3D");
    PanelFactory::Register<Timeline_cls>("TIMELINE");
    PanelFactory::Register<Property_cls>("PROPERTY");
    PanelFactory::Register<Outliner_cls>("OUTLINER");
    FilterFactory::Register<Exposure_cls>("Exposure_cls");
    FilterFactory::Register<Blur_cls>("Blur_cls");
    FilterFactory::Register<FocalBlur_cls>("FocalBlur_cls");
    FilterFactory::Register<RemoveAlpha_cls>("RemoveAlpha_cls");
    FilterFactory::Register<FilterDepth_cls>("FilterDepth_cls");
}
