#pragma once
// The volume file-format settings of one volume object: the depth of gzip DF3
// files (which their length cannot tell) and how VDB files are read. Reads
// never look at this list: each gets its own copy (MakeCopy).
#include <memory>

#include <wx/string.h>

#include "core/clsconflistcontainer.h"

class VolumeFormat_cls : public ConfListContainer_cls {
public:
    // Voxel depths of "DF3GZBitType=".
    enum GzBitType { Gz_Byte = 0, Gz_Short = 1, Gz_Float = 2 };

    // owner: the volume object (not owned; may be null).
    VolumeFormat_cls(void* owner, const wxString& objectName);
    ~VolumeFormat_cls() override;

    // Names the settings list "SceneObj::<object name>::Format".
    void SetOwnerName(const wxString& objectName);
    // An owning copy of the settings for one read.
    std::unique_ptr<ConfListContainer_cls> MakeCopy() const;

    void* mpOwner;
    ConfItem mDF3GZBitType{ConfItemKind_Choice};
    ConfItem mVDBBoxSize{ConfItemKind_IntVector};
    ConfItem mVDBUseInactive{ConfItemKind_Bool};
    ConfItem mVDBGridName{ConfItemKind_Text};
};
