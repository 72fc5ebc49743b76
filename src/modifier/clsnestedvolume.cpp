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
    SetPropPath(name, objectName);
}

NestedVolume_cls::~NestedVolume_cls() = default;
