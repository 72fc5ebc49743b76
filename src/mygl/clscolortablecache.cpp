/*
 * Turns a colour written in a table name into a small 1-D texture and keeps it for reuse. Bind
 * looks the name up in tables and, on a miss, has ParseInlineColour make the texels, uploads them
 * and appends an entry. The returned indices are positions in tables, so they hold only until
 * Clear.
 */
#include "mygl/clscolortablecache.h"

#include <cstdlib>
#include <string>

#include "mygl/clstexturecache.h"

std::array<unsigned char, 32> ParseInlineColour(const wxString& text) {
    const std::string s(text.mb_str());
    const char* p = s.c_str();
    unsigned char rgba[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        if (*p == '\0') break;
        const long long v = std::strtoll(p, nullptr, 10);
        // Only the low byte is kept: 300 becomes 44 and -1 becomes 255. Components that the text
        // does not reach stay 0, alpha included.
        rgba[c] = static_cast<unsigned char>(static_cast<unsigned long long>(v) & 0xff);
        while (*p && *p != ' ' && *p != ':' && *p != '\n')
            ++p;
        if (*p) ++p;
    }
    std::array<unsigned char, 32> out{};
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
            out[static_cast<size_t>(i * 4 + c)] = rgba[c];
    return out;
}

int ColorTableCache::Bind(const wxString& tableName) {
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i]->tableName == tableName) {
            ::glBindTexture(tables[i]->GetTarget(), tables[i]->GetName());
            return static_cast<int>(i);
        }
    }
    // An unknown name without the prefix leaves the GL binding as it was.
    if (!tableName.StartsWith("***")) return -1;
    auto e = std::make_unique<Entry>();
    e->SetTarget(GL_TEXTURE_1D);
    // A row is 8 texels of 4 bytes, 32 in all, so the unpack alignment of 8 adds no padding.
    const std::array<unsigned char, 32> texels = ParseInlineColour(tableName.Mid(3));
    ::glBindTexture(GL_TEXTURE_1D, e->MakeName());
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, e->GetWrap());
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, e->GetMagFilter());
    ::glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, e->GetMinFilter());
    ::glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    ::glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    e->SetImageInfo(8, 1, 8);
    ::glBindTexture(GL_TEXTURE_1D, 0);
    e->tableName = tableName;
    bytesInUse += TextureBytes(*e);
    ::glBindTexture(GL_TEXTURE_1D, e->GetName());
    tables.push_back(std::move(e));
    return static_cast<int>(tables.size()) - 1;
}

void ColorTableCache::Clear() {
    tables.clear();
    bytesInUse = 0;
}
