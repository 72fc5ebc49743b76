#include "misc/clsprogramkinds.h"

#include "param/clsattributekindtable.h"
#include "param/clsmodifierkindtable.h"
#include "sceneobj/clssceneobjkindtable.h"

void RegisterProgramKinds() {
    // Each class adds one line to its family here:
    //   SceneObjKindTable::Register("Camera_cls", Camera_cls::Kind());
    //   AttributeKindTable::Register("Material_cls", Material_cls::Kind());
    //   ModifierKindTable::Register("Tracking_cls", Tracking_cls::Kind());
}
