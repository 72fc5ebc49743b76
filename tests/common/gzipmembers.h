#pragma once
// Gzip members made byte by byte, with the header fields a writer may add
// (a name, a comment, extra fields, a header checksum) and with trailers
// that state the truth or not.
#include <cstdint>
#include <string>

#include <zlib.h>

namespace testutil {

struct GzipMemberOptions {
    bool headerChecksum = false; // FHCRC
    std::string name;            // FNAME, when not empty
    std::string comment;         // FCOMMENT, when not empty
    std::string extra;           // FEXTRA, when not empty
    bool statesSize = true;      // false: statedSize is written instead of the true size
    uint32_t statedSize = 0;
};

inline std::string GzipMember(const std::string& data, const GzipMemberOptions& o = {}) {
    auto le = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string out = "\x1f\x8b\x08";
    const int flags = (o.headerChecksum ? 0x02 : 0) | (o.extra.empty() ? 0 : 0x04) |
                      (o.name.empty() ? 0 : 0x08) | (o.comment.empty() ? 0 : 0x10);
    out.push_back(static_cast<char>(flags));
    le(out, 0, 4);    // no time stamp
    out.push_back(0); // no extra flags
    out.push_back(3); // Unix
    if (!o.extra.empty()) {
        le(out, static_cast<uint32_t>(o.extra.size()), 2);
        out += o.extra;
    }
    if (!o.name.empty()) out += o.name + std::string(1, '\0');
    if (!o.comment.empty()) out += o.comment + std::string(1, '\0');
    if (o.headerChecksum) {
        const uLong crc =
            crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
        le(out, static_cast<uint32_t>(crc & 0xFFFF), 2);
    }
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string body(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&body[0]);
    z.avail_out = static_cast<uInt>(body.size());
    deflate(&z, Z_FINISH);
    body.resize(z.total_out);
    deflateEnd(&z);
    out += body;
    le(out,
       static_cast<uint32_t>(
           crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()))),
       4);
    le(out, o.statesSize ? static_cast<uint32_t>(data.size()) : o.statedSize, 4);
    return out;
}

} // namespace testutil
