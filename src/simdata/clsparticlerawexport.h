#pragma once
// The raw export of a particle set, shared by the snapshots and the prepared
// frames: mode 0 writes one record per particle, mode 1 whole arrays, each in
// the order of the fields below; an absent array is left out.
#include <cstddef>
#include <cstdint>

class wxString;

struct ParticleRawFields {
    size_t count = 0;
    const float* xyz = nullptr;      // 3 per particle
    const float* velocity = nullptr; // 3 per particle
    const int32_t* id = nullptr;
    const int64_t* id64 = nullptr;
    const uint8_t* type = nullptr; // written widened to 32 bits
    const float* size = nullptr;
    const float* value[3] = {nullptr, nullptr, nullptr};
};

// False for another mode and when the file cannot be written (the old file
// is then kept).
bool ExportParticlesRaw(const wxString& path, int32_t mode, const ParticleRawFields& fields);
