#include "simdata/clsvolumeformat.h"

VolumeFormat_cls::VolumeFormat_cls(void* owner, const wxString& objectName) : mpOwner(owner) {
    SetOwnerName(objectName);
    AddItem(&mDF3GZBitType, "DF3GZBitType=", "0", wxString());
    AddItem(&mVDBBoxSize, "VDBBoxSize=", "0 0 0", wxString());
    AddItem(&mVDBUseInactive, "VDBUseInactive=", "0", wxString());
    AddItem(&mVDBGridName, "VDBGridName=", "density", wxString());
}

VolumeFormat_cls::~VolumeFormat_cls() = default;

void VolumeFormat_cls::SetOwnerName(const wxString& objectName) {
    SetListName("SceneObj::" + objectName + "::Format");
}

std::unique_ptr<ConfListContainer_cls> VolumeFormat_cls::MakeCopy() const {
    auto copy = std::make_unique<ConfListContainer_cls>();
    copy->SetListName(GetListName());
    copy->CopyFrom(*this);
    return copy;
}
