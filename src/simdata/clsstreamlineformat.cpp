/*
 * Keeps the column-layout setting in a list named after its object; a rename changes only the list
 * name.
 */
#include "simdata/clsstreamlineformat.h"

StreamlineFormat_cls::StreamlineFormat_cls(void* owner, const wxString& objectName) : mpOwner(owner) {
    SetOwnerName(objectName);
    AddItem(&mVersion, "Version=", "0", "PROPERTY_FORMAT");
}

StreamlineFormat_cls::~StreamlineFormat_cls() = default;

void StreamlineFormat_cls::SetOwnerName(const wxString& objectName) {
    SetListName("SceneObj::" + objectName + "::Format");
}

std::unique_ptr<ConfListContainer_cls> StreamlineFormat_cls::MakeCopy() const {
    // A plain container: the copy carries no mVersion member and no owner pointer.
    auto copy = std::make_unique<ConfListContainer_cls>();
    copy->SetListName(GetListName());
    copy->CopyFrom(*this);
    return copy;
}
