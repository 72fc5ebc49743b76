#pragma once
// Divides a volume's grid resolution per axis before its frame is prepared;
// the preparation reads the divisors from the state copy.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class VolumeDownsize_cls : public ModifierBase_cls {
public:
    VolumeDownsize_cls(const wxString& name, const wxString& objectName);
    ~VolumeDownsize_cls() override;

    // The kind's registration flags: a data processor.
    static ModifierFlags Flags();

    // Divisors: a value below 1 reads as 1, logged.
    ConfItem mDownsize[3]{ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)};
};
