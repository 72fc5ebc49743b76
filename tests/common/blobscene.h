#pragma once
// A scene for isosurface tests: a hidden volume box "Blob" of a sphere blob,
// written as a DF3 file at the given path, and an isosurface "Iso" beside it,
// not linked yet. Null members when an object could not be made.
#include <string>

#include "common/tempdir.h"
#include "common/volumefiles.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"

namespace testutil {

struct BlobScene {
    VolumeBox_cls* volume = nullptr;
    Isosurface_cls* iso = nullptr;
};

inline BlobScene AddBlobAndIsosurface(const std::string& df3Path) {
    BlobScene scene;
    if (!WriteFile(df3Path, SphereBlobDf3(32, 0.4))) return scene;
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    scene.volume = static_cast<VolumeBox_cls*>(
        root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "Blob")));
    if (!scene.volume) return scene;
    scene.volume->mPath.SetValue(df3Path);
    scene.volume->mDataSequence.SetValue("0");
    scene.volume->mVisible.SetValue("0");
    scene.iso = static_cast<Isosurface_cls*>(
        root->AppendChild(SceneObjFactory::Create("Isosurface_cls", root, "ANY", "Iso")));
    return scene;
}

} // namespace testutil
