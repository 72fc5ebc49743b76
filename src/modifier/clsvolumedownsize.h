#pragma once
// Divides a volume's grid resolution per axis before its frame is prepared;
// the preparation reads the divisors from the state copy.
#include <cstdint>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class ConfListContainer_cls;

// What the enabled "Volume Downsize" entries of a volume do to its grid: the
// product of their divisors per axis. The object's prediction of a step's
// texture and the frame it prepares both size the grid through it.
struct VolumeDownsizing {
    int64_t divisor[3] = {1, 1, 1};
    // The entries added, whatever their divisors.
    int entries = 0;

    // Adds the divisors of one enabled entry's settings; a factor below 1
    // counts as 1, and the first such is returned ("DownsizeX=0"); empty
    // when there is none.
    wxString Add(const ConfListContainer_cls& settings);
    // Whether a divisor shrinks the grid on some axis.
    bool Shrinks() const { return divisor[0] > 1 || divisor[1] > 1 || divisor[2] > 1; }
    // An axis of n voxels downsized: at least 1 voxel.
    int32_t Axis(int axis, int32_t n) const;
};

class VolumeDownsize_cls : public ModifierBase_cls {
public:
    VolumeDownsize_cls(const wxString& name, const wxString& objectName);
    ~VolumeDownsize_cls() override;

    // The kind's registration flags: a data processor.
    static ModifierFlags Flags();

    // Divisors: a value below 1 reads as 1, logged.
    ConfItem mDownsize[3]{ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)};
};
