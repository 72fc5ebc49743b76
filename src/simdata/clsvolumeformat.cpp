#include "simdata/clsvolumeformat.h"

VolumeFormat_cls::VolumeFormat_cls(void* owner, const wxString& objectName) : mpOwner(owner) {
    SetOwnerName(objectName);
    // The format page shows these; an undo or a loaded block refreshes it.
    AddItem(&mDF3GZBitType, "DF3GZBitType=", "0", "PROPERTY_FORMAT");
    AddItem(&mVDBBoxSize, "VDBBoxSize=", "0 0 0", "PROPERTY_FORMAT");
    AddItem(&mVDBUseInactive, "VDBUseInactive=", "0", "PROPERTY_FORMAT");
    AddItem(&mVDBGridName, "VDBGridName=", "density", "PROPERTY_FORMAT");
    // A depth the reader does not know would leave the step's depth to chance.
    mDF3GZBitType.SetIntRange(Gz_Byte, Gz_Float);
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
