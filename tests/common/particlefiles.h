#pragma once
// Particle files written by the tests in any layout a format describes, from
// one set of arrays, so that every reader can be checked against the same data.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/types.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace testutil {

// A layout of one body field and no header: binary (a field such as
// "XYZ(float)") or text (a field such as "XYZ").
inline void AssignOneField(ParticleFormatDesc_cls& desc, bool binary, const char* field) {
    ParticleFormat_cls fmt(nullptr, "P");
    fmt.mDataType.SetValue(binary ? "1" : "0");
    fmt.mHeaderList.clear();
    (binary ? fmt.mBodyBinaryList : fmt.mBodyAsciiList).clear();
    (binary ? fmt.mBodyBinaryList : fmt.mBodyAsciiList).Add(field);
    desc.Assign(fmt, false);
}

// A step of `count` particles in the default layout of a new particle
// object: the header with the count and the time, then the body as a hole of
// the right length (every particle at the origin), so that a large series
// takes no disk space. Gives the bytes a particle takes.
inline bool WriteHollowDefaultStep(const std::string& path, int32_t count, float time,
                                   int64_t* bytesPerParticle = nullptr) {
    ParticleFormat_cls format(nullptr, "F");
    ParticleFormatDesc_cls desc;
    desc.Assign(format, false);
    int64_t perParticle = 0;
    for (int32_t code : desc.GetBodyCodes(1))
        perParticle += BodyFieldBytes(code);
    if (bytesPerParticle) *bytesPerParticle = perParticle;
    std::string header;
    for (int32_t code : desc.GetHeaderCodes()) {
        char field[64] = {};
        if (code == ParticleHeaderField_ParticleNumber) std::memcpy(field, &count, 4);
        if (code == ParticleHeaderField_Time) std::memcpy(field, &time, 4);
        header.append(field, static_cast<size_t>(HeaderFieldBytes(code)));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::fclose(f);
    return ok && truncate(path.c_str(), static_cast<off_t>(header.size() + perParticle * count)) == 0;
}

struct ParticleData {
    std::vector<float> xyz, velocity, size, value[3];
    std::vector<int32_t> type, id;
    std::vector<int64_t> id64;
    float time = 0.0f;
    int32_t headerCount = -2; // -2: write the real count
    size_t Count() const { return xyz.size() / 3; }
};

inline ParticleData RandomParticles(size_t n, unsigned seed, float time = 0.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    ParticleData d;
    d.time = time;
    d.xyz.resize(3 * n);
    d.velocity.resize(3 * n);
    d.size.resize(n);
    for (auto& v : d.value)
        v.resize(n);
    d.type.resize(n);
    d.id.resize(n);
    d.id64.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            d.xyz[3 * i + k] = u(rng);
            d.velocity[3 * i + k] = u(rng);
        }
        d.size[i] = u(rng) + 11.0f;
        for (auto& v : d.value)
            v[i] = u(rng);
        d.type[i] = static_cast<int32_t>(rng() % 300); // only the low byte is kept
        d.id[i] = static_cast<int32_t>(i * 3 + 1);
        d.id64[i] = (int64_t(1) << 33) + static_cast<int64_t>(i);
    }
    return d;
}

inline void PutBytes(std::string& s, const void* p, size_t n) {
    s.append(static_cast<const char*>(p), n);
}

// Values of one body field of particle i, as the binary layout stores them.
inline void PutBinaryField(std::string& s, const ParticleData& d, int32_t code, size_t i) {
    const int32_t zero[10] = {};
    switch (code) {
    case ParticleBodyField_XYZ:
        PutBytes(s, &d.xyz[3 * i], 12);
        break;
    case ParticleBodyField_VXVYVZ:
        PutBytes(s, &d.velocity[3 * i], 12);
        break;
    case ParticleBodyField_Type:
        PutBytes(s, &d.type[i], 4);
        break;
    case ParticleBodyField_Size:
        PutBytes(s, &d.size[i], 4);
        break;
    case ParticleBodyField_ID:
        PutBytes(s, &d.id[i], 4);
        break;
    case ParticleBodyField_IDLongLong:
        PutBytes(s, &d.id64[i], 8);
        break;
    case ParticleBodyField_Value0:
        PutBytes(s, &d.value[0][i], 4);
        break;
    case ParticleBodyField_Value1:
        PutBytes(s, &d.value[1][i], 4);
        break;
    case ParticleBodyField_Value2:
        PutBytes(s, &d.value[2][i], 4);
        break;
    default:
        PutBytes(s, zero, static_cast<size_t>(BodyFieldBytes(code)));
        break;
    }
}

inline std::string BinaryParticleFile(const ParticleFormatDesc_cls& f, const ParticleData& d) {
    std::string s;
    const int32_t n = d.headerCount == -2 ? static_cast<int32_t>(d.Count()) : d.headerCount;
    const int32_t zero[10] = {};
    for (int32_t code : f.GetHeaderCodes()) {
        if (code == ParticleHeaderField_ParticleNumber)
            PutBytes(s, &n, 4);
        else if (code == ParticleHeaderField_Time)
            PutBytes(s, &d.time, 4);
        else
            PutBytes(s, zero, static_cast<size_t>(HeaderFieldBytes(code)));
    }
    const std::vector<int32_t> codes = f.GetBodyCodes(1);
    if (f.GetArrayDirection() == 1) {
        for (int32_t code : codes)
            for (size_t i = 0; i < d.Count(); ++i)
                PutBinaryField(s, d, code, i);
    } else {
        for (size_t i = 0; i < d.Count(); ++i)
            for (int32_t code : codes)
                PutBinaryField(s, d, code, i);
    }
    return s;
}

// Steps of `count` random particles (seeded with the step number) in the
// default layout of a new particle object, "<stem>_0000.dat" on, at the
// given times (0 when none are given); false when a file could not be written.
inline bool WriteRandomDefaultSeries(const std::string& stem, int steps, size_t count,
                                     const float* times = nullptr) {
    ParticleFormat_cls format(nullptr, "F");
    ParticleFormatDesc_cls desc;
    desc.Assign(format, false);
    for (int s = 0; s < steps; ++s) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_%04d.dat", s);
        const ParticleData d = RandomParticles(count, static_cast<unsigned>(s), times ? times[s] : 0.0f);
        if (!WriteFile(stem + suffix, BinaryParticleFile(desc, d))) return false;
    }
    return true;
}

// Reals are written with every digit of the float's double value, so the
// reader gets the same float back.
inline std::string Real(float v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", static_cast<double>(v));
    return b;
}

inline std::string TextField(const ParticleData& d, int32_t code, size_t i, const char* sep) {
    std::string s;
    auto three = [&](const std::vector<float>& a) {
        s = Real(a[3 * i]) + " " + Real(a[3 * i + 1]) + " " + Real(a[3 * i + 2]);
    };
    switch (code) {
    case ParticleBodyField_XYZ:
        three(d.xyz);
        break;
    case ParticleBodyField_VXVYVZ:
        three(d.velocity);
        break;
    case ParticleBodyField_Type:
        s = std::to_string(d.type[i]);
        break;
    case ParticleBodyField_Size:
        s = Real(d.size[i]);
        break;
    case ParticleBodyField_ID:
        s = std::to_string(d.id[i]);
        break;
    case ParticleBodyField_IDLongLong:
        s = std::to_string(d.id64[i]);
        break;
    case ParticleBodyField_Value0:
        s = Real(d.value[0][i]);
        break;
    case ParticleBodyField_Value1:
        s = Real(d.value[1][i]);
        break;
    case ParticleBodyField_Value2:
        s = Real(d.value[2][i]);
        break;
    case ParticleBodyField_Dummy:
        s = "99";
        break;
    case ParticleBodyField_Dummyx3:
    case ParticleBodyField_Dummyx10:
        for (int k = 0; k < BodyFieldTokens(code); ++k)
            s += std::string(k ? sep : "") + "99";
        break;
    case ParticleBodyField_X:
        s = Real(d.xyz[3 * i]);
        break;
    case ParticleBodyField_Y:
        s = Real(d.xyz[3 * i + 1]);
        break;
    case ParticleBodyField_Z:
        s = Real(d.xyz[3 * i + 2]);
        break;
    case ParticleBodyField_VX:
        s = Real(d.velocity[3 * i]);
        break;
    case ParticleBodyField_VY:
        s = Real(d.velocity[3 * i + 1]);
        break;
    case ParticleBodyField_VZ:
        s = Real(d.velocity[3 * i + 2]);
        break;
    default:
        break;
    }
    return s;
}

inline std::string TextParticleFile(const ParticleFormatDesc_cls& f, const ParticleData& d) {
    std::string s;
    const long long n = d.headerCount == -2 ? static_cast<long long>(d.Count()) : d.headerCount;
    for (int32_t code : f.GetHeaderCodes()) {
        if (code == ParticleHeaderField_ParticleNumber)
            s += std::to_string(n) + "\n";
        else if (code == ParticleHeaderField_Time)
            s += Real(d.time) + "\n";
        else
            for (int k = 0; k < HeaderFieldLines(code); ++k)
                s += "0\n";
    }
    const std::vector<int32_t> codes = f.GetBodyCodes(0);
    if (f.GetArrayDirection() == 1) {
        // One block per field; dummies of several lines take one value per line.
        for (int32_t code : codes)
            for (size_t i = 0; i < d.Count(); ++i)
                s += TextField(d, code, i, "\n") + "\n";
    } else {
        for (size_t i = 0; i < d.Count(); ++i) {
            std::string line;
            for (int32_t code : codes)
                line += (line.empty() ? "" : " ") + TextField(d, code, i, " ");
            s += line + "\n";
        }
    }
    return s;
}

} // namespace testutil
