#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "mygl/clsgltexturebase.h"

// Eight RGBA texels of the one colour written in the text ("R:G:B:A:").
std::array<unsigned char, 32> ParseInlineColour(const wxString& text);

// Small 1-D colour textures addressed by a text that carries the colour
// inline after the prefix "***". Never evicted.
class ColorTableCache {
public:
    struct Entry : public GLTextureBase {
        wxString tableName;
    };
    // Index of the table, creating it on first use; bound to GL_TEXTURE_1D.
    // -1 for a name without the inline prefix.
    int Bind(const wxString& tableName);
    void Clear();

    int64_t bytesInUse = 0;
    std::vector<std::unique_ptr<Entry>> tables;
};

// Owned by the program-wide objects.
inline ColorTableCache* gColorTableCache = nullptr;
