#pragma once

// The mask settings a volume program was (or is to be) built with, kept as a
// stored and a built value per field like the coordinate state.
class VolumeMaskState_cls {
public:
    struct Fields {
        bool active = false;
        int maskType = 0;
        float minimum[3] = {0.0f, 0.0f, 0.0f};
        float maximum[3] = {1.0f, 1.0f, 1.0f};
    };
    Fields stored, built;

    void Reset() {
        stored = Fields();
        built = Fields();
    }
    void CommitBuild() { built = stored; }
};
