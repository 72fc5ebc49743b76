#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "mygl/clsgltexture.h"

// One texture per image file, loaded on first use and evicted oldest-first
// when the "MemoryLimitTexMB=" budget is exceeded.
class TextureCache {
public:
    // Index of the file's texture, loading it on first use; the texture is
    // bound to the current unit.
    int Bind(const wxString& path);
    // 0 not cached, 1 cached under this path (and "None"), 2 only under its rewritten path.
    int Lookup(const wxString& path) const;
    // Deletes every texture (a GL context must be current to free them).
    void Clear();

    GLTexture_cls* Get(int index) const;
    int Count() const { return static_cast<int>(textures.size()); }

    int32_t nextStamp = 0;
    int64_t bytesInUse = 0;
    std::vector<std::unique_ptr<GLTexture_cls>> textures;
};

// Estimated bytes of a cached texture: three per texel per byte of depth.
int64_t TextureBytes(const GLTextureBase& t);

// Owned by the program-wide objects.
inline TextureCache* gTextureCache = nullptr;
