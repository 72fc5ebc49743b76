/*
 * Keeps loaded textures in a list and hands out positions in it. Bind searches the list, loads on
 * a miss and then evicts while the estimate in bytesInUse reaches the budget. Evicting shifts
 * later entries, so an index from an earlier Bind may no longer fit after a new load.
 */
#include "mygl/clstexturecache.h"

#include <algorithm>
#include "core/clsmemoryaccount.h"

int64_t TextureBytes(const GLTextureBase& t) {
    // Widening the height first keeps the product in 64 bits. 1024 x 1024 texels at 8 bits count
    // as 3145728 bytes.
    return static_cast<int64_t>(t.GetHeight()) * t.GetWidth() * t.GetBits() / 8 * 3;
}

GLTexture_cls* TextureCache::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return textures[static_cast<size_t>(index)].get();
}

int TextureCache::Bind(const wxString& path) {
    for (size_t i = 0; i < textures.size(); ++i) {
        if (textures[i]->GetFileName() == path) {
            ::glBindTexture(textures[i]->GetTarget(), textures[i]->GetName());
            return static_cast<int>(i);
        }
    }
    const wxString rewritten = RewriteTexturePath(path);
    for (size_t i = 0; i < textures.size(); ++i) {
        if (textures[i]->GetFileName() == rewritten) {
            ::glBindTexture(textures[i]->GetTarget(), textures[i]->GetName());
            return static_cast<int>(i);
        }
    }
    auto tex = std::make_unique<GLTexture_cls>();
    tex->LoadImageW(path);
    GLTexture_cls* added = tex.get();
    textures.push_back(std::move(tex));
    bytesInUse += TextureBytes(*added);
    ::glBindTexture(added->GetTarget(), added->GetName());
    // A hit does not renew the stamp, so eviction follows the order of loading, not of use.
    added->SetStamp(nextStamp++);

    const int64_t budget = MemoryAccount::TextureLimitBytes();
    // The texture just asked for always stays, even when it alone exceeds the
    // budget: the caller holds its index.
    while (bytesInUse >= budget && textures.size() > 1) {
        size_t oldest = textures.size();
        for (size_t i = 0; i < textures.size(); ++i) {
            if (textures[i].get() == added) continue;
            if (oldest == textures.size() || textures[i]->GetStamp() < textures[oldest]->GetStamp())
                oldest = i;
        }
        if (oldest == textures.size()) break;
        // The same formula added these bytes, so the sum stays right only while a cached texture
        // keeps its size and depth.
        bytesInUse -= TextureBytes(*textures[oldest]);
        textures.erase(textures.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    // Evicting may have unbound it (a deleted name falls back to texture 0).
    ::glBindTexture(added->GetTarget(), added->GetName());
    // Erasing may have moved it: added at index 2, it drops to 1 when entry 0 goes.
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].get() == added) return static_cast<int>(i);
    return -1;
}

int TextureCache::Lookup(const wxString& path) const {
    if (path == "None") return 1;
    const wxString rewritten = RewriteTexturePath(path);
    for (const auto& t : textures) {
        if (t->GetFileName() == path) return 1;
        if (t->GetFileName() == rewritten) return 2;
    }
    return 0;
}

// Indices handed out before are void afterwards. nextStamp runs on, since only the order of stamps
// matters.
void TextureCache::Clear() {
    textures.clear();
    bytesInUse = 0;
}
