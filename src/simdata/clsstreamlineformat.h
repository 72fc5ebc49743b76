#pragma once
// The streamline file-format settings of one streamline object: which column
// layout its text files have. Reads never look at this list: each gets its own
// copy (MakeCopy).
#include <memory>

#include <wx/string.h>

#include "core/clsconflistcontainer.h"

class StreamlineFormat_cls : public ConfListContainer_cls {
public:
    // Column layouts of "Version=".
    enum Version { Version_NoValue = 0, Version_WithValue = 1 };

    // owner: the streamline object (not owned; may be null).
    StreamlineFormat_cls(void* owner, const wxString& objectName);
    ~StreamlineFormat_cls() override;

    // Names the settings list "SceneObj::<object name>::Format"; called again
    // when the object is renamed, so its block is written under the new name.
    void SetOwnerName(const wxString& objectName);
    // An owning copy of the settings for one read.
    std::unique_ptr<ConfListContainer_cls> MakeCopy() const;

    void* mpOwner;
    ConfItem mVersion{ConfItemKind_Choice};
};
