#include "misc/clsprogramkinds.h"

#include "param/clsattributekindtable.h"
#include "param/clsmodifierkindtable.h"
#include "sceneobj/clssceneobjkindtable.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsworld.h"

void RegisterProgramKinds() {
    // Each class adds one line to its family here:
    //   SceneObjKindTable::Register("Camera_cls", Camera_cls::Kind());
    //   AttributeKindTable::Register("Material_cls", Material_cls::Kind());
    //   ModifierKindTable::Register("Tracking_cls", Tracking_cls::Kind());
    SceneObjKindTable::Register("Camera_cls", Camera_cls::Kind());
    SceneObjKindTable::Register("LightSource_cls", LightSource_cls::Kind());
    SceneObjKindTable::Register("Primitive_cls", Primitive_cls::Kind());
    SceneObjKindTable::Register("World_cls", World_cls::Kind());
    AttributeKindTable::Register("ColorCurve_cls", ColorCurve_cls::Kind());
}
