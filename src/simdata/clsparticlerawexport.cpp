/*
 * Writes a particle set to a raw binary file, either as one record per particle or as one whole
 * array after another. Both layouts skip fields whose pointer is null and share one success flag,
 * which becomes the result handed to the atomic writer.
 */
#include "simdata/clsparticlerawexport.h"

#include <vector>

#include <wx/string.h>

#include "core/clsfileloader.h"

bool ExportParticlesRaw(const wxString& path, int32_t mode, const ParticleRawFields& f) {
    if (mode != 0 && mode != 1) return false;
    const size_t n = f.count;
    return WriteFileAtomically(path, [&](const SaveSink& write) {
        bool ok = true;
        // Once a write fails, ok stays false and later calls do nothing.
        auto put = [&](const void* p, size_t bytes) {
            if (ok && bytes) ok = write(p, bytes);
        };
        if (mode == 1) {
            if (f.xyz) put(f.xyz, 12 * n);
            if (f.velocity) put(f.velocity, 12 * n);
            if (f.id) put(f.id, 4 * n);
            if (f.id64) put(f.id64, 8 * n);
            if (f.type) {
                std::vector<int32_t> wide(n);
                for (size_t i = 0; i < n; ++i)
                    wide[i] = f.type[i];
                put(wide.data(), 4 * n);
            }
            if (f.size) put(f.size, 4 * n);
            for (const float* v : f.value)
                if (v) put(v, 4 * n);
            return ok;
        }
        // Interleaved records, gathered into blocks of about a megabyte.
        std::vector<char> buf;
        buf.reserve(1u << 20);
        auto add = [&buf](const void* p, size_t bytes) {
            const char* c = static_cast<const char*>(p);
            buf.insert(buf.end(), c, c + bytes);
        };
        for (size_t i = 0; i < n && ok; ++i) {
            if (f.xyz) add(f.xyz + 3 * i, 12);
            if (f.velocity) add(f.velocity + 3 * i, 12);
            if (f.id) add(f.id + i, 4);
            if (f.id64) add(f.id64 + i, 8);
            if (f.type) {
                const int32_t w = f.type[i];
                add(&w, 4);
            }
            if (f.size) add(f.size + i, 4);
            for (const float* v : f.value)
                if (v) add(v + i, 4);
            // Tested between records, so no block splits one. With xyz, id and type a record takes
            // 12 + 4 + 4 = 20 bytes, and the first block goes out after 52429 particles at 1048580
            // bytes.
            if (buf.size() >= (1u << 20)) {
                put(buf.data(), buf.size());
                buf.clear();
            }
        }
        // The remainder; put ignores it when empty.
        put(buf.data(), buf.size());
        return ok;
    });
}
