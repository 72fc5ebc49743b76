#include "misc/clsprogramkinds.h"

#include "glcanvas/clsglcanvaspanel.h"
#include "panel/clspanelfactory.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscustomgrid.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clsworld.h"

void RegisterProgramKinds() {
    // Each class adds one line to its family's factory here:
    //   SceneObjFactory::Register<Primitive_cls>("Primitive_cls");
    //   ModifierFactory::Register<Tracking_cls>("Tracking_cls", ModifierFlags{});
    //   FilterFactory::Register<Blur_cls>("Blur_cls");
    SceneObjFactory::Register("Camera_cls", Camera_cls::Create);
    SceneObjFactory::Register<LightSource_cls>("LightSource_cls");
    SceneObjFactory::Register<Primitive_cls>("Primitive_cls");
    SceneObjFactory::Register("World_cls", World_cls::Create);
    SceneObjFactory::Register("TextObj_cls", TextObj_cls::Create);
    SceneObjFactory::Register("CustomGrid_cls", CustomGrid_cls::Create);
    PanelFactory::Register<GLCanvasPanel_cls>("VIEW3D");
}
