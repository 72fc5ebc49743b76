#pragma once
#include <wx/string.h>

// The coordinate-code settings a volume program was (or is to be) built
// with: each field kept as the value stored for the next build and the value
// the current program was built with.
class VolumeCoordState_cls {
public:
    struct Fields {
        bool active = false;
        int coordType = 0;
        float rMin = 0.0f, rMax = 1.0f;
        float custom[3] = {0.0f, 1.0f, 2.0f};
        wxString customCode;
    };
    Fields stored, built;

    void Reset() {
        stored = Fields();
        built = Fields();
    }
    // A build takes the stored values.
    void CommitBuild() { built = stored; }
};
