#include "modifier/clsnestedvolume.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

NestedVolume_cls::NestedVolume_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("NestedVolume_cls", name) {
    AddItem(&mTarget, "Target=", "None", kRefresh);
    AddItem(&mNestSize, "NestSize=", "0.5", kRefresh);
    AddItem(&mNestRim, "NestRim=", "0.01", kRefresh);
    AddItem(&mNestType, "NestType=", "0", kRefresh);
    // The size and the rim are fractions of the box that holds the nested
    // volume (a size of 0 leaves it unused); the shape is a box or a ball.
    // A project's value outside these reaches the volume shaders as a
    // division by it or an undefined shape, so it is brought into range.
    mNestSize.SetRealRange(0.0, 1.0);
    mNestRim.SetRealRange(0.0, 1.0);
    mNestType.SetIntRange(0, 1);
    SetPropPath(name, objectName);
}

NestedVolume_cls::~NestedVolume_cls() = default;

wxString NestedVolume_cls::RangeRecordSubject() const {
    // The list is named "SceneObj::<volume>::<entry>", also after a rename.
    wxString volume;
    if (!GetListName().StartsWith("SceneObj::", &volume) || !volume.EndsWith("::" + GetName(), &volume))
        return wxString();
    return wxString::Format("Nested volume \"%s\" of volume \"%s\"", GetName(), volume);
}
