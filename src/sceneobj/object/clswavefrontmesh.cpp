/*
 * Turns an OBJ text into indexed triangles with one normal and one texture coordinate per vertex,
 * draws them by material and answers whether a point lies inside. LoadObj reads the file and
 * LoadObjText runs the steps in order: parse, split vertices whose attributes differ, scatter the
 * attributes, build the adjacency. UploadBuffers must follow a load before Draw shows the new
 * shape, and BuildQuadtree must run before Contains. The revision counter ties the bounds and the
 * quadtree to the arrays they were computed from, so code that changes positions or indices has to
 * raise it.
 */
#include "sceneobj/object/clswavefrontmesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <wx/filename.h>
#include <wx/log.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clswavefronttext.h"

namespace {

// Problems are logged one by one up to this many per file, then counted.
constexpr int kLoggedProblems = 10;

// Limits the log output for one text. With 25 problems the first ten are logged with their line
// numbers and the destructor adds one record for the other 15, so the summary appears when the
// reader that owns this object goes away.
class ProblemLog {
public:
    explicit ProblemLog(const wxString& source) : mSource(source) {}
    ~ProblemLog() {
        if (mCount > kLoggedProblems)
            wxLogWarning("Wavefront %s: %d more problem lines skipped", mSource, mCount - kLoggedProblems);
    }
    void Report(int64_t line, const char* what) {
        if (++mCount <= kLoggedProblems)
            wxLogWarning("Wavefront %s line %lld: %s", mSource, static_cast<long long>(line), what);
    }

private:
    wxString mSource;
    int mCount = 0;
};

// A 1-based (or negative, relative) index as written, made 0-based against
// the `count` entries read so far; -1 when it names none of them.
int32_t ResolveIndex(std::string_view field, size_t count) {
    int64_t v = 0;
    if (!wavefront::ParseInt(field, v) || v == 0) return -1;
    const int64_t n = static_cast<int64_t>(count);
    // With 8 entries read, "3" gives 2 and "-1" gives 7, the latest entry. "9" and "-9" give 8 and
    // -1, both outside the range, and return -1.
    const int64_t i = v > 0 ? v - 1 : n + v;
    return i >= 0 && i < n ? static_cast<int32_t>(i) : -1;
}

// Permutes the components of each triple in place. Order 1 turns (x, y, z) into (y, z, x); 0 and
// numbers outside 1 to 5 change nothing. Orders 3 to 5 exchange two axes and thereby mirror the
// shape, while the corner order of the triangles stays as read.
void ReorderAxes(std::vector<float>& xyz, int order) {
    static const int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    if (order <= 0 || order > 5) return;
    const int* o = kOrders[order];
    for (size_t i = 0; i + 2 < xyz.size(); i += 3) {
        // The triple is copied first because the writes below would overwrite components still to
        // be read.
        const float v[3] = {xyz[i], xyz[i + 1], xyz[i + 2]};
        xyz[i] = v[o[0]];
        xyz[i + 1] = v[o[1]];
        xyz[i + 2] = v[o[2]];
    }
}

// Smooth normals per position: the normalised sum of the unit normals of the
// triangles that use it; (0, 0, 1) where that is zero.
std::vector<float> SmoothNormals(const std::vector<float>& pos, const std::vector<int32_t>& idx) {
    // The sums are kept in double, and each triangle adds a vector of length 1, so a large
    // triangle weighs no more than a small one. The indices must be valid positions; nothing is
    // checked here.
    std::vector<double> sum(pos.size(), 0.0);
    for (size_t k = 0; k + 2 < idx.size(); k += 3) {
        const float* p0 = &pos[static_cast<size_t>(idx[k]) * 3];
        const float* p1 = &pos[static_cast<size_t>(idx[k + 1]) * 3];
        const float* p2 = &pos[static_cast<size_t>(idx[k + 2]) * 3];
        const double a[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
        const double b[3] = {double(p2[0]) - p1[0], double(p2[1]) - p1[1], double(p2[2]) - p1[2]};
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0) {
            n[0] /= len;
            n[1] /= len;
            n[2] /= len;
        } else {
            // A triangle without area has no direction of its own and adds (0, 0, 1), which also
            // avoids a division by zero.
            n[0] = n[1] = 0;
            n[2] = 1;
        }
        for (int c = 0; c < 3; ++c) {
            double* s = &sum[static_cast<size_t>(idx[k + static_cast<size_t>(c)]) * 3];
            s[0] += n[0];
            s[1] += n[1];
            s[2] += n[2];
        }
    }
    std::vector<float> out(pos.size());
    for (size_t v = 0; v + 2 < sum.size(); v += 3) {
        const double len = std::sqrt(sum[v] * sum[v] + sum[v + 1] * sum[v + 1] + sum[v + 2] * sum[v + 2]);
        if (len > 0) {
            out[v] = static_cast<float>(sum[v] / len);
            out[v + 1] = static_cast<float>(sum[v + 1] / len);
            out[v + 2] = static_cast<float>(sum[v + 2] / len);
        } else {
            out[v] = out[v + 1] = 0;
            out[v + 2] = 1;
        }
    }
    return out;
}

// Hashes a (position, normal, texture) triple for the vertex split. The casts to 32 bits keep a
// -1, which stands for an absent number, from filling the upper half with ones, and the last shift
// mixes high bits into the low ones.
struct TripleHash {
    size_t operator()(const std::array<int32_t, 3>& k) const {
        uint64_t h = static_cast<uint32_t>(k[0]);
        h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k[1]);
        h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k[2]);
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The edge value of the inside test: which side of the line p0 p1 the point
// (x, y) lies on.
inline float EdgeValue(const float* p0, const float* p1, float x, float y) {
    // For p0 = (0, 0) and p1 = (1, 0) the point (0, 1) gives -1, (0, -1) gives 1 and any point on
    // the x axis gives 0. Contains therefore accepts a triangle when its three values share a
    // sign, whichever way it is wound.
    return (y - p0[1]) * (p0[0] - p1[0]) - (x - p0[0]) * (p0[1] - p1[1]);
}

} // namespace

// Reads the lines of an OBJ text into a mesh's arrays, in steps: reserve,
// read every line, then resolve the normals and texture coordinates.
class ObjTextReader {
public:
    ObjTextReader(WavefrontMesh& mesh, const wxString& folder, const wxString& source)
        : mMesh(mesh), mFolder(folder), mLog(source.empty() ? wxString("text") : source) {}

    // One quick pass counts the lines of each kind, so that the arrays are
    // reserved once from what the text really holds instead of regrowing.
    void Reserve(std::string_view text) {
        // The counts only set capacities, so a wrong count costs speed and not correctness.
        // Indented lines are not counted, and a face counts as one triangle, so polygons make the
        // index arrays grow beyond the reserve.
        size_t nV = 0, nVn = 0, nVt = 0, nF = 0;
        for (const char* p = text.data(); p < text.data() + text.size();) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', text.data() + text.size() - p));
            const char* lineEnd = nl ? nl : text.data() + text.size();
            // Two bytes are needed because the tests below look at p[1].
            if (lineEnd - p >= 2) {
                if (p[0] == 'v') {
                    nV += wavefront::IsBlank(p[1]);
                    nVn += p[1] == 'n';
                    nVt += p[1] == 't';
                } else if (p[0] == 'f') {
                    nF += wavefront::IsBlank(p[1]);
                }
            }
            p = lineEnd + 1;
        }
        mMesh.positions.reserve(nV * 3);
        mFileNormals.reserve(nVn * 3);
        mFileTex.reserve(nVt * 2);
        mMesh.indices.reserve(nF * 3);
        mMesh.normalIndices.reserve(nF * 3);
        mMesh.texCoordIndices.reserve(nF * 3);
    }

    // The common lines ("v x y z", "vn", "vt", "f" with plain numbers) are
    // read straight from the bytes into the arrays; a line that does not
    // fit that shape exactly goes through the general reader, which logs
    // and repairs, so both give the same arrays.
    void ReadLines(std::string_view text) {
        const char* cursor = text.data();
        const char* end = cursor + text.size();
        while (cursor < end) {
            const char* b = cursor;
            const char* nl = static_cast<const char*>(std::memchr(b, '\n', static_cast<size_t>(end - b)));
            const char* stop = nl ? nl : end;
            cursor = nl ? nl + 1 : end;
            // Files with Windows line ends leave a carriage return before the newline; it would
            // otherwise end up in the last field.
            if (stop > b && stop[-1] == '\r') --stop;
            ++mLineNo;
            // ReadCommonLine looks at the first three bytes, so shorter lines go straight to the
            // general reader. A false result must leave the arrays as they were, because the same
            // line is then read a second time.
            if (stop - b >= 3 && ReadCommonLine(b, stop)) continue;
            ReadGeneralLine(std::string_view(b, static_cast<size_t>(stop - b)));
        }
        // The last run has no "usemtl" after it to close it, so it is stored here. The list thus
        // holds at least one group, possibly with no indices.
        mMesh.groups.push_back({mCurrent, mRunning});
    }

    // Reorders the axes, then gives every corner a normal and (when any
    // corner has one) a texture coordinate.
    void Finish(int axisOrder) {
        // Positions and file normals are reordered before the normals are resolved. Smooth normals
        // come from the reordered positions and are appended to the file's normals, so a later
        // reordering would permute them twice.
        ReorderAxes(mMesh.positions, axisOrder);
        ReorderAxes(mFileNormals, axisOrder);
        // If no corner named a texture coordinate the numbers are all -1; an empty array tells the
        // later steps that the mesh has none.
        if (!mAnyTex) mMesh.texCoordIndices.clear();
        ResolveNormals();
        if (mAnyTex) ResolveTexCoords();
    }

    bool SawLibrary() const { return mSawLibrary; }

private:
    // Reads the required numbers and up to `optional` more, and ignores what follows them: "v 1 2
    // 3 1" gives the first three. A line that ends after the required ones succeeds and leaves the
    // rest of `out` as the caller set it.
    static bool FastFloats(const char* p, const char* stop, float* out, int required, int optional) {
        for (int i = 0; i < required + optional; ++i) {
            while (p < stop && wavefront::IsBlank(*p))
                ++p;
            if (p == stop) return i >= required;
            // std::from_chars does not accept a leading plus sign, so such a line is left to the
            // general reader.
            if (*p == '+') return false;
            const auto r = std::from_chars(p, stop, out[i]);
            if (r.ec != std::errc() || (r.ptr < stop && !wavefront::IsBlank(*r.ptr))) return false;
            p = r.ptr;
        }
        return true;
    }

    // Reads a plain positive index and makes it 0-based, moving `p` past its digits. A sign, a
    // zero or a number above `count` fails, which sends the face to the general reader; that one
    // handles relative indices and reports bad ones.
    static bool FastIndex(const char*& p, const char* stop, size_t count, int32_t& out) {
        const char* first = p;
        uint32_t v = 0;
        while (p < stop && static_cast<unsigned>(*p - '0') < 10u) {
            v = v * 10 + static_cast<uint32_t>(*p - '0');
            // Nine digits reach at most 999999999, which fits 32 bits, so a tenth digit ends the
            // attempt before the value can overflow.
            if (++p - first > 9) return false;
        }
        if (p == first || v == 0 || v > count) return false;
        out = static_cast<int32_t>(v - 1);
        return true;
    }

    // True when the line had the common shape and was taken.
    bool ReadCommonLine(const char* b, const char* stop) {
        if (b[0] == 'f' && b[1] == ' ') return ReadFastFace(b + 2, stop);
        if (b[0] == 'v' && b[1] == ' ') {
            float f[3];
            if (!FastFloats(b + 2, stop, f, 3, 0)) return false;
            mMesh.positions.insert(mMesh.positions.end(), f, f + 3);
            return true;
        }
        if (b[0] == 'v' && b[2] == ' ' && (b[1] == 'n' || b[1] == 't')) {
            // The zeros supply the second coordinate of a line with one number: "vt 0.5" is stored
            // as (0.5, 0).
            float f[3] = {0, 0, 0};
            if (b[1] == 'n' && FastFloats(b + 3, stop, f, 3, 0)) {
                mFileNormals.insert(mFileNormals.end(), f, f + 3);
                return true;
            }
            if (b[1] == 't' && FastFloats(b + 3, stop, f, 1, 1)) {
                mFileTex.insert(mFileTex.end(), f, f + 2);
                return true;
            }
        }
        return false;
    }

    // Appends the corners directly to the three index arrays while parsing and cuts the arrays
    // back to `base` if the line turns out unsuitable. The flags and the running count are updated
    // only at the end, so a rejected line leaves no trace for ReadFace to trip over.
    bool ReadFastFace(const char* p, const char* stop) {
        std::vector<int32_t>& indices = mMesh.indices;
        std::vector<int32_t>& texCoordIndices = mMesh.texCoordIndices;
        std::vector<int32_t>& normalIndices = mMesh.normalIndices;
        const size_t base = indices.size();
        const size_t nPos = mMesh.positions.size() / 3, nTex = mFileTex.size() / 2,
                     nNorm = mFileNormals.size() / 3;
        bool tex = false, normal = false;
        size_t n = 0;
        for (;; ++n) {
            while (p < stop && wavefront::IsBlank(*p))
                ++p;
            if (p == stop) break;
            int32_t c0 = -1, c1 = -1, c2 = -1;
            bool ok = FastIndex(p, stop, nPos, c0);
            if (ok && p < stop && *p == '/') {
                ++p;
                // In "7//3" the byte after the first slash is no digit, so the texture number
                // stays -1 and the second slash is handled next.
                if (p < stop && static_cast<unsigned>(*p - '0') < 10u) ok = FastIndex(p, stop, nTex, c1);
                if (ok && p < stop && *p == '/') {
                    ++p;
                    ok = FastIndex(p, stop, nNorm, c2);
                }
            }
            if (!ok || (p < stop && !wavefront::IsBlank(*p))) {
                // Zero corners takes the same way out as a face that is too short: roll back and
                // leave the line to the general reader.
                n = 0;
                break;
            }
            indices.push_back(c0);
            texCoordIndices.push_back(c1);
            normalIndices.push_back(c2);
            tex = tex || c1 >= 0;
            normal = normal || c2 >= 0;
        }
        if (n < 3) {
            indices.resize(base);
            texCoordIndices.resize(base);
            normalIndices.resize(base);
            return false;
        }
        if (n > 3) {
            // Re-lay the corners in the order of the face's triangles.
            mCorners.clear();
            for (size_t k = base; k < base + n; ++k)
                mCorners.push_back({indices[k], texCoordIndices[k], normalIndices[k]});
            // The triangle pattern depends on the corner count alone, so a run of faces with equal
            // counts computes it once.
            if (mFastPatternCorners != static_cast<int>(n)) {
                WavefrontMesh::Triangulate(static_cast<int>(n), mFastPattern);
                mFastPatternCorners = static_cast<int>(n);
            }
            indices.resize(base);
            texCoordIndices.resize(base);
            normalIndices.resize(base);
            for (const int32_t k : mFastPattern) {
                const auto& c = mCorners[static_cast<size_t>(k)];
                indices.push_back(c[0]);
                texCoordIndices.push_back(c[1]);
                normalIndices.push_back(c[2]);
            }
        }
        mAnyTex = mAnyTex || tex;
        mAnyNormal = mAnyNormal || normal;
        // Counts indices, not triangles: a quad adds 6. This relies on Triangulate making n - 2
        // triangles.
        mRunning += static_cast<int32_t>(3 * (n - 2));
        return true;
    }

    // Handles the lines the quick reader declined, including those with tabs after the keyword,
    // relative indices or errors. Material lines also come here, in file order with the faces,
    // which is what lets UseMaterial close a run at the right place.
    void ReadGeneralLine(std::string_view line) {
        std::string_view rest;
        const std::string_view key = wavefront::SplitKeyword(line, rest);
        if (key.empty() || key[0] == '#') return;
        if (key == "v" || key == "vn")
            ReadVector(key == "v" ? mMesh.positions : mFileNormals, rest);
        else if (key == "vt")
            ReadTexCoord(rest);
        else if (key == "f")
            ReadFace(rest);
        else if (key == "mtllib")
            ReadLibrary(rest);
        else if (key == "usemtl")
            UseMaterial(rest);
        // "g", "o", "s", "l" and whatever else: nothing is kept.
    }

    void ReadVector(std::vector<float>& dst, std::string_view rest) {
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            float f = 0;
            ok = wavefront::ParseFloat(wavefront::NextField(rest), f) && ok;
            dst.push_back(f);
        }
        // Kept (as 0) so that later index numbers still name the right entries.
        if (!ok) mLog.Report(mLineNo, "unreadable number, read as 0");
    }

    void ReadTexCoord(std::string_view rest) {
        float u = 0, v = 0;
        const bool okU = wavefront::ParseFloat(wavefront::NextField(rest), u);
        // A missing second number is allowed and stays 0; one that is present but unreadable is
        // reported.
        const std::string_view second = wavefront::NextField(rest);
        const bool okV = second.empty() || wavefront::ParseFloat(second, v);
        mFileTex.push_back(u);
        mFileTex.push_back(v);
        if (!okU || !okV) mLog.Report(mLineNo, "unreadable number, read as 0");
    }

    // Collects the corners in mCorners and touches the mesh only once the whole face has proved
    // valid. One bad index therefore drops the face completely, with one log entry and one count
    // in skippedFaces.
    void ReadFace(std::string_view rest) {
        mCorners.clear();
        const char* problem = nullptr;
        const size_t nPos = mMesh.positions.size() / 3, nTex = mFileTex.size() / 2,
                     nNorm = mFileNormals.size() / 3;
        for (std::string_view field = wavefront::NextField(rest); !field.empty();
             field = wavefront::NextField(rest)) {
            std::array<int32_t, 3> c{-1, -1, -1}; // position, texture, normal
            const size_t s1 = field.find('/');
            c[0] = ResolveIndex(field.substr(0, s1), nPos);
            if (c[0] < 0) problem = "face index out of range or not a number, face skipped";
            if (s1 != std::string_view::npos) {
                const std::string_view tn = field.substr(s1 + 1);
                const size_t s2 = tn.find('/');
                const std::string_view t = tn.substr(0, s2);
                // An empty texture part, as in "7//3", means no texture coordinate and is no
                // error.
                if (!t.empty()) {
                    c[1] = ResolveIndex(t, nTex);
                    if (c[1] < 0) problem = "texture index out of range or not a number, face skipped";
                }
                if (s2 != std::string_view::npos) {
                    c[2] = ResolveIndex(tn.substr(s2 + 1), nNorm);
                    if (c[2] < 0) problem = "normal index out of range or not a number, face skipped";
                }
            }
            if (problem) break;
            mCorners.push_back(c);
        }
        if (!problem && mCorners.size() < 3) problem = "face with fewer than three corners skipped";
        if (problem) {
            mLog.Report(mLineNo, problem);
            ++mMesh.skippedFaces;
            return;
        }
        if (mCorners.size() == 3)
            mPattern.assign({0, 1, 2});
        else
            WavefrontMesh::Triangulate(static_cast<int>(mCorners.size()), mPattern);
        for (const int32_t k : mPattern) {
            const auto& c = mCorners[static_cast<size_t>(k)];
            mMesh.indices.push_back(c[0]);
            mMesh.texCoordIndices.push_back(c[1]);
            mMesh.normalIndices.push_back(c[2]);
            mAnyTex = mAnyTex || c[1] >= 0;
            mAnyNormal = mAnyNormal || c[2] >= 0;
        }
        mRunning += static_cast<int32_t>(mPattern.size());
    }

    void ReadLibrary(std::string_view rest) {
        if (rest.empty()) {
            mLog.Report(mLineNo, "material library without a name");
            return;
        }
        // Set even if the library then proves missing. LoadObjText in that case adds no default
        // material, and the list can stay empty; Draw copes by applying none.
        mSawLibrary = true;
        mMesh.materials.LoadMtl(mFolder, wavefront::ToWide(rest));
    }

    // Closes the run of the material in use and starts one of the named material.
    void UseMaterial(std::string_view rest) {
        // A material change with no faces since the last one makes no group. Two triangles after
        // "usemtl a" and a quad after "usemtl b" give two groups of 6 indices each.
        if (mRunning != 0) mMesh.groups.push_back({mCurrent, mRunning});
        const int found = mMesh.materials.IndexOf(wavefront::ToWide(rest));
        // An unknown name falls back to the first material. The lookup happens now, so a library
        // named further down the file does not count.
        mCurrent = found < 0 ? 0 : found;
        mRunning = 0;
    }

    void ResolveNormals() {
        std::vector<int32_t>& normalIndices = mMesh.normalIndices;
        if (!mAnyNormal) {
            normalIndices.clear();
            // No corner named a normal, so smooth ones are computed and any "vn" entries of the
            // file go unused.
            mMesh.ComputeNormals();
            return;
        }
        // Corners without a normal number take the smooth normal of their
        // position, appended after the file's normals.
        if (std::find(normalIndices.begin(), normalIndices.end(), -1) != normalIndices.end()) {
            const std::vector<float> smooth = SmoothNormals(mMesh.positions, mMesh.indices);
            const int32_t base = static_cast<int32_t>(mFileNormals.size() / 3);
            mFileNormals.insert(mFileNormals.end(), smooth.begin(), smooth.end());
            // `smooth` holds one normal per position, so the position number is the offset: with
            // 10 file normals, a corner at position 4 gets normal 14.
            for (size_t i = 0; i < normalIndices.size(); ++i)
                if (normalIndices[i] < 0) normalIndices[i] = base + mMesh.indices[i];
        }
        mMesh.normals = std::move(mFileNormals);
    }

    // Corners without a texture number take an added (0, 0) entry.
    void ResolveTexCoords() {
        // The number just past the last coordinate is handed out first, and the (0, 0) entry is
        // appended only if a corner took it.
        const int32_t zero = static_cast<int32_t>(mFileTex.size() / 2);
        bool needZero = false;
        for (int32_t& t : mMesh.texCoordIndices)
            if (t < 0) {
                t = zero;
                needZero = true;
            }
        if (needZero) mFileTex.insert(mFileTex.end(), {0.0f, 0.0f});
        mMesh.texCoords = std::move(mFileTex);
    }

    WavefrontMesh& mMesh;
    const wxString mFolder;
    ProblemLog mLog;
    // Filled while reading, then moved into the mesh by Finish, since only there are the numbers
    // of corners without attributes settled.
    std::vector<float> mFileNormals, mFileTex;
    bool mAnyNormal = false, mAnyTex = false, mSawLibrary = false;
    // mCurrent is -1 for faces before the first "usemtl"; mRunning is the number of indices in the
    // open run.
    int32_t mCurrent = -1, mRunning = 0;
    int64_t mLineNo = 0;
    // Scratch storage for one face, kept as a member so that its memory is reused from face to
    // face.
    std::vector<std::array<int32_t, 3>> mCorners;
    std::vector<int32_t> mPattern;
    // Belongs together with mFastPatternCorners. It is separate from mPattern because ReadFace
    // overwrites that one, which would make the remembered corner count wrong.
    std::vector<int32_t> mFastPattern;
    int mFastPatternCorners = 0;
};

WavefrontMesh::WavefrontMesh() = default;

// Empties the shape and its derived arrays but leaves `path` and the GL buffers alone. Raising the
// revision makes the stored bounds and quadtree count as outdated.
void WavefrontMesh::ClearData() {
    materials.Clear();
    positions.clear();
    normals.clear();
    texCoords.clear();
    indices.clear();
    normalIndices.clear();
    texCoordIndices.clear();
    groups.clear();
    adjacency.clear();
    weldedIds.clear();
    weldedCount = 0;
    skippedFaces = 0;
    ++revision;
}

void WavefrontMesh::Clear() {
    ClearData();
    path.clear();
    glMesh.ReleaseBuffers();
}

// Splits a face of n corners into n - 2 triangles that keep its direction of winding; fewer than
// three corners give none. Consecutive corners first form triangles of their own, then the gaps
// are joined to corner 0. Six corners give (0,1,2), (3,4,5), (0,2,3) and (0,3,5).
void WavefrontMesh::Triangulate(int n, std::vector<int32_t>& out) {
    out.clear();
    if (n < 3) return;
    const int runs = n / 3;
    for (int k = 0; k < runs; ++k)
        out.insert(out.end(), {3 * k, 3 * k + 1, 3 * k + 2});
    const int r = n % 3;
    if (r == 1) {
        // One corner is left over: for a quad this adds (3, 0, 2) to (0, 1, 2).
        out.insert(out.end(), {n - 1, 0, n - 2});
    } else if (r == 2) {
        out.insert(out.end(), {n - 2, n - 1, 0});
        // For five corners the general form would be (0, 2, 3), the same triangle started at
        // another corner.
        if (n == 5)
            out.insert(out.end(), {2, 3, 0});
        else
            out.insert(out.end(), {0, n - 3, n - 2});
    }
    for (int j = 0; j <= runs - 2; ++j) {
        out.insert(out.end(), {0, 3 * j + 2, 3 * j + 3});
        out.insert(out.end(), {0, 3 * j + 3, 3 * j + 5});
    }
}

bool WavefrontMesh::LoadObj(const wxString& file, int axisOrder, bool useEmission) {
    // Asking again for the current path reads nothing and returns false, the same result as a
    // failed read. To reload a file, call Clear first.
    if (file == path) return false;
    // Stored before reading, so a file that cannot be read is not tried and logged again on each
    // call.
    path = file;
    int32_t length = 0;
    std::unique_ptr<char[]> bytes;
    // Only a regular file is read: a FIFO would block, a folder reads as nothing.
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(file, why);
    if (fd >= 0) {
        // The descriptor served only to test the kind of file; ReadBinaryFile is given the name.
        Platform::CloseFile(fd);
        bytes = ReadBinaryFile(file, length);
    }
    if (!bytes || length < 0) {
        ClearData();
        if (why == Platform::FileRefusal::NotRefused)
            wxLogWarning("Wavefront: cannot read %s", RecordText::Path(file));
        else
            wxLogWarning("Wavefront: cannot read %s: %s", RecordText::Path(file),
                         Platform::DescribeFileRefusal(why));
        return false;
    }
    const bool ok = LoadObjText(std::string_view(bytes.get(), static_cast<size_t>(length)),
                                wxFileName(file).GetPath(), axisOrder, useEmission, file);
    // LoadObjText clears the path, as a bare text has none, so it is set once more.
    path = file;
    return ok;
}

bool WavefrontMesh::LoadObjText(std::string_view text, const wxString& folder, int axisOrder,
                                bool useEmission, const wxString& source) {
    ClearData();
    path.clear();
    // Must be set before the lines are read, because "mtllib" lines load their library on the spot
    // with this setting.
    materials.useEmission = useEmission;
    ObjTextReader reader(*this, folder, source);
    reader.Reserve(text);
    reader.ReadLines(text);
    reader.Finish(axisOrder);
    // The order matters: scattering needs vertices whose corners agree on their attributes, and
    // the adjacency needs the final indices and positions.
    UnifyCorners();
    ScatterAttributes();
    if (!reader.SawLibrary()) materials.AddDefault();
    BuildAdjacency();
    return true;
}

void WavefrontMesh::ComputeNormals() {
    normals = SmoothNormals(positions, indices);
    // There is exactly one normal per position, so the position numbers serve as normal numbers
    // too.
    normalIndices = indices;
}

// Gives each combination of position, normal and texture coordinate a vertex of its own. In a cube
// with 8 positions and flat faces each position meets three normals: the first keeps the number,
// two get new vertices, and 8 + 16 = 24 vertices result.
void WavefrontMesh::UnifyCorners() {
    // Split vertices: the first (normal, texture) pair met at a position
    // keeps its number; every other pair gets a new vertex after the rest.
    // A position remembers the corner that met it first; that corner's
    // numbers are never rewritten, so they stand for the first pair.
    const size_t nPos = positions.size() / 3;
    std::vector<int32_t> firstCorner(nPos, -1);
    std::unordered_map<std::array<int32_t, 3>, int32_t, TripleHash> split;
    std::vector<int32_t> extraSource;
    const bool hasN = !normalIndices.empty(), hasT = !texCoordIndices.empty();
    for (size_t i = 0; i < indices.size(); ++i) {
        const int32_t p = indices[i];
        const int32_t n = hasN ? normalIndices[i] : -1;
        const int32_t t = hasT ? texCoordIndices[i] : -1;
        int32_t& first = firstCorner[static_cast<size_t>(p)];
        if (first < 0) {
            first = static_cast<int32_t>(i);
            continue;
        }
        const size_t f = static_cast<size_t>(first);
        if ((!hasN || normalIndices[f] == n) && (!hasT || texCoordIndices[f] == t)) continue;
        // The key uses the position number as read, and a new vertex gets the next number after
        // the existing ones. A later corner with the same triple finds the entry and shares the
        // vertex.
        auto [it, inserted] = split.try_emplace({p, n, t}, static_cast<int32_t>(nPos + extraSource.size()));
        if (inserted) extraSource.push_back(p);
        indices[i] = it->second;
    }
    positions.reserve((nPos + extraSource.size()) * 3);
    // New vertices repeat the position they came from, in the order in which their numbers were
    // given out.
    for (const int32_t p : extraSource) {
        const size_t s = static_cast<size_t>(p) * 3;
        positions.push_back(positions[s]);
        positions.push_back(positions[s + 1]);
        positions.push_back(positions[s + 2]);
    }
}

// Rearranges normals and texture coordinates so that entry v belongs to vertex v, as one shared
// index buffer requires. Afterwards both arrays are addressed through `indices`; normalIndices and
// texCoordIndices still hold the earlier numbers.
void WavefrontMesh::ScatterAttributes() {
    const size_t nVert = positions.size() / 3;
    // Files that number positions, normals and texture coordinates alike
    // already hold one attribute per vertex: those arrays are kept and only
    // the vertices no face uses get the defaults.
    std::vector<uint8_t> used;
    auto keepInPlace = [&](const std::vector<int32_t>& numbers, std::vector<float>& values, size_t width,
                           float lastDefault) {
        // Both refusals happen before anything is written, so the caller can still copy from the
        // untouched array.
        if (values.size() != nVert * width) return false;
        for (size_t i = 0; i < indices.size(); ++i)
            if (numbers[i] != indices[i]) return false;
        // Built on first need and shared by the call for normals and the one for texture
        // coordinates.
        if (used.empty()) {
            used.assign(nVert, 0);
            for (const int32_t v : indices)
                used[static_cast<size_t>(v)] = 1;
        }
        for (size_t v = 0; v < nVert; ++v)
            if (!used[v]) {
                // Unused vertices get zeros with lastDefault at the end: (0, 0, 1) for a normal,
                // (0, 0) for a texture coordinate.
                std::fill_n(&values[v * width], width, 0.0f);
                values[v * width + width - 1] = lastDefault;
            }
        return true;
    };
    if (!normalIndices.empty() && !keepInPlace(normalIndices, normals, 3, 1.0f)) {
        std::vector<float> out(nVert * 3, 0.0f);
        for (size_t v = 0; v < nVert; ++v)
            out[v * 3 + 2] = 1.0f; // a position no face uses
        const size_t available = normals.size() / 3;
        for (size_t i = 0; i < indices.size(); ++i) {
            const size_t n = static_cast<size_t>(normalIndices[i]);
            if (n >= available) continue;
            // Several corners may write the same vertex, but UnifyCorners has made them agree on
            // the value.
            std::memcpy(&out[static_cast<size_t>(indices[i]) * 3], &normals[n * 3], 3 * sizeof(float));
        }
        normals = std::move(out);
    }
    if (!texCoordIndices.empty()) {
        if (!keepInPlace(texCoordIndices, texCoords, 2, 0.0f)) {
            std::vector<float> out(nVert * 2, 0.0f);
            const size_t available = texCoords.size() / 2;
            for (size_t i = 0; i < indices.size(); ++i) {
                const size_t t = static_cast<size_t>(texCoordIndices[i]);
                if (t >= available) continue;
                std::memcpy(&out[static_cast<size_t>(indices[i]) * 2], &texCoords[t * 2], 2 * sizeof(float));
            }
            texCoords = std::move(out);
        }
    } else {
        // Coordinates no face names cannot be given to vertices; an upload
        // would read past them.
        texCoords.clear();
    }
}

// Gives vertices at the same place a common number, counted from 0 in order of first appearance.
// Vertices at A, B and again A get 0, 1 and 0, and weldedCount becomes 2. Equality is exact, bit
// for bit apart from the sign of zero; there is no tolerance.
void WavefrontMesh::WeldPositions() {
    // Open addressing over vertex numbers: no allocation per vertex.
    const size_t nVert = positions.size() / 3;
    weldedIds.assign(nVert, 0);
    auto key = [this](size_t v, uint32_t out[3]) {
        for (size_t c = 0; c < 3; ++c) {
            float f = positions[v * 3 + c];
            if (f == 0) f = 0; // -0 and 0 are one place
            std::memcpy(&out[c], &f, sizeof f);
        }
    };
    // A power of two lets a mask replace the modulo, and at least twice as many slots as vertices
    // means a search always meets a match or a free slot. Ten vertices get 32 slots.
    size_t size = 16;
    while (size < nVert * 2)
        size *= 2;
    std::vector<int32_t> table(size, -1);
    int32_t next = 0;
    for (size_t v = 0; v < nVert; ++v) {
        uint32_t k[3];
        key(v, k);
        uint64_t h =
            (k[0] * 0x9E3779B97F4A7C15ULL) ^ (k[1] * 0xC2B2AE3D27D4EB4FULL) ^ (k[2] * 0x165667B19E3779F9ULL);
        h ^= h >> 31;
        for (size_t slot = static_cast<size_t>(h) & (size - 1);; slot = (slot + 1) & (size - 1)) {
            const int32_t other = table[slot];
            if (other < 0) {
                table[slot] = static_cast<int32_t>(v);
                weldedIds[v] = next++;
                break;
            }
            uint32_t o[3];
            key(static_cast<size_t>(other), o);
            if (o[0] == k[0] && o[1] == k[1] && o[2] == k[2]) {
                weldedIds[v] = weldedIds[static_cast<size_t>(other)];
                break;
            }
        }
    }
    weldedCount = next;
}

// Writes six indices per triangle, each corner followed by the far corner of the neighbour across
// the edge that starts there. For a quad split into (0,1,2) and (3,0,2) with four separate
// positions, the first triangle gives 0,2,1,0,2,3: its edge from 2 to 0 finds corner 3, while the
// two outer edges repeat its own third corner.
void WavefrontMesh::BuildAdjacency() {
    ++revision;
    WeldPositions();
    const size_t nTri = indices.size() / 3;
    adjacency.clear();
    adjacency.reserve(nTri * 6);
    if (nTri == 0) return;
    // Each corner k starts the directed edge from its welded position to the
    // next corner's. A hash of directed edges keeps, per edge, the first
    // corner that runs it and the first one of another triangle than that,
    // so that a neighbour is found in constant time however many triangles
    // share a position (a fan of a face of many corners shares one).
    auto welded = [this](size_t k) { return weldedIds[static_cast<size_t>(indices[k])]; };
    // Steps stay within the triangle: after corner 5 comes 3, and before corner 3 comes 5.
    auto next = [](size_t k) { return k % 3 == 2 ? k - 2 : k + 1; };
    auto previous = [](size_t k) { return k % 3 == 0 ? k + 2 : k - 1; };
    const size_t nCorners = nTri * 3;
    size_t size = 16;
    // At least one and a half slots per corner leaves free ones, which is what ends an
    // unsuccessful search in slotOf.
    while (size < nCorners + nCorners / 2)
        size *= 2;
    // The key of a slot is read back from the edge of its first corner.
    std::vector<int32_t> first(size, -1), second(size, -1);
    // Returns the slot of the directed edge or, if it is not stored, the free slot where it would
    // go. The caller tells them apart by `first`, which is -1 in a free slot.
    auto slotOf = [&](int32_t from, int32_t to) {
        uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        for (size_t slot = static_cast<size_t>(h) & (size - 1);; slot = (slot + 1) & (size - 1)) {
            const int32_t f = first[slot];
            if (f < 0) return slot;
            const size_t c = static_cast<size_t>(f);
            if (welded(c) == from && welded(next(c)) == to) return slot;
        }
    };
    for (size_t k = 0; k < nCorners; ++k) {
        const size_t slot = slotOf(welded(k), welded(next(k)));
        if (first[slot] < 0)
            first[slot] = static_cast<int32_t>(k);
        else if (second[slot] < 0 && static_cast<size_t>(first[slot]) / 3 != k / 3)
            second[slot] = static_cast<int32_t>(k);
    }
    for (size_t k = 0; k < nCorners; ++k) {
        // The neighbour runs the edge the other way: from b to a, in another
        // triangle (the first such in file order). An edge without one
        // points at the triangle's own third corner, which the shadow
        // program takes as a silhouette.
        int32_t found = indices[previous(k)];
        const size_t slot = slotOf(welded(next(k)), welded(k));
        int32_t other = first[slot];
        // A triangle with two welded corners runs an edge in both directions and would be found as
        // its own neighbour; `second` holds a corner of another triangle, or -1.
        if (other >= 0 && static_cast<size_t>(other) / 3 == k / 3) other = second[slot];
        if (other >= 0) found = indices[previous(static_cast<size_t>(other))];
        adjacency.push_back(indices[k]);
        adjacency.push_back(found);
    }
}

// Replaces the GL buffers with the current arrays. Loading does not do this by itself, and an
// empty mesh ends with its buffers released. Call it on the thread that has the GL context.
void WavefrontMesh::UploadBuffers(bool withAdjacency) {
    glMesh.ReleaseBuffers();
    if (positions.empty()) return;
    const bool textured = !texCoords.empty();
    glMesh.GenerateBuffers(textured ? 1 : 0);
    const float* sets[4] = {textured ? texCoords.data() : nullptr, nullptr, nullptr, nullptr};
    // Normals are passed only if there is one per vertex; otherwise the upload gets a null
    // pointer.
    glMesh.UploadVertexData(positions.data(), normals.size() == positions.size() ? normals.data() : nullptr,
                            sets, GetVertexCount());
    glMesh.triangleIndexCount = static_cast<int32_t>(indices.size());
    glMesh.adjacencyIndexCount = withAdjacency ? static_cast<int32_t>(adjacency.size()) : 0;
    glMesh.CreateIndexBuffers();
    glMesh.UploadTriangleIndices(reinterpret_cast<const uint32_t*>(indices.data()));
    if (withAdjacency) glMesh.UploadAdjacencyIndices(reinterpret_cast<const uint32_t*>(adjacency.data()));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Walks two divisions of the same index sequence at once, the index buffers (chunks) and the
// material groups, and draws the overlap of the current pair. Chunks of 90 and 60 indices with
// groups of 60 and 90 give draws of 60, 30 and 60.
void WavefrontMesh::Draw(bool useTexCoords, bool applyColours, float opacity, float shininess,
                         bool positionsAsTexCoords) {
    if (glMesh.vertexBuffer == 0) return;
    const size_t chunks = glMesh.triangleIndexBuffers.size();
    size_t chunk = 0, group = 0;
    int32_t chunkOffset = 0, groupUsed = 0;
    bool applied = false;
    if (chunks > 0) glMesh.BindArrays(useTexCoords, 0, false, 0, positionsAsTexCoords);
    while (chunk < chunks && group < groups.size()) {
        const MaterialGroup& g = groups[group];
        if (!applied) {
            const int32_t m = g.materialIndex;
            auto apply = [&](WavefrontMaterial& mat) {
                mat.opacity = opacity;
                mat.shininess = shininess;
                mat.Apply(applyColours);
            };
            if (m == -1) {
                // The faces before any "usemtl" run through the whole list, so the state set by
                // the last material is the one they are drawn with.
                for (WavefrontMaterial& mat : materials.items)
                    apply(mat);
            } else if (m >= 0 && static_cast<size_t>(m) < materials.items.size()) {
                apply(materials.items[static_cast<size_t>(m)]);
            }
            // Remains set when only the chunk changes, so a group that spans two buffers applies
            // its material once.
            applied = true;
        }
        const int32_t count =
            std::min(glMesh.triangleChunkCounts[chunk] - chunkOffset, g.indexCount - groupUsed);
        // An empty group draws nothing and is passed over below. The offset is in bytes, four for
        // each 32-bit index.
        if (count > 0)
            ::glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(chunkOffset) * 4));
        chunkOffset += count;
        groupUsed += count;
        if (chunkOffset >= glMesh.triangleChunkCounts[chunk]) {
            ++chunk;
            chunkOffset = 0;
            if (chunk < chunks)
                glMesh.BindArrays(useTexCoords, 0, false, static_cast<int>(chunk), positionsAsTexCoords);
        }
        if (groupUsed >= g.indexCount) {
            ++group;
            groupUsed = 0;
            // The next group has a material of its own to apply.
            applied = false;
        }
    }
    ::glDisableClientState(GL_COLOR_ARRAY);
    ::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ::glDisableClientState(GL_VERTEX_ARRAY);
    ::glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void WavefrontMesh::ComputeBounds() {
    // The bounds are reused until the revision changes.
    if (boundsRevision == revision) return;
    boundsRevision = revision;
    // Starting values reversed, minimum above maximum, so that the first position replaces both. A
    // mesh without positions keeps this reversed box.
    boundsMin = {1e15f, 1e15f, 1e15f};
    boundsMax = {-1e15f, -1e15f, -1e15f};
    for (size_t i = 0; i + 2 < positions.size(); i += 3)
        for (size_t c = 0; c < 3; ++c) {
            boundsMin[c] = std::min(boundsMin[c], positions[i + c]);
            boundsMax[c] = std::max(boundsMax[c], positions[i + c]);
        }
}

// Takes over what the inside test needs: positions, indices and path, but no normals, materials or
// groups. `other` must be a different mesh, since ClearData empties this one before the copy.
void WavefrontMesh::CopyShapeFrom(const WavefrontMesh& other) {
    ClearData();
    positions = other.positions;
    indices = other.indices;
    path = other.path;
    ++revision;
    BuildQuadtree();
}

void WavefrontMesh::BuildQuadtree() {
    if (quadtreeRevision == revision) return;
    quadtreeRevision = revision;
    // CopyShapeFrom arrives here with the welded numbers cleared; after a normal load
    // BuildAdjacency has already made them.
    if (weldedIds.size() != positions.size() / 3) WeldPositions();
    ComputeBounds();
    // The tree divides the x-y plane only, because Contains looks along z.
    quadtree.SetBounds(boundsMin[0], boundsMax[0], boundsMin[1], boundsMax[1]);
    quadtree.ClearLists();
    std::vector<int32_t> all(indices.size() / 3);
    for (size_t t = 0; t < all.size(); ++t)
        all[t] = static_cast<int32_t>(t);
    quadtree.Distribute(all, indices, positions, 0);
}

// Follows the line through the point parallel to z and adds up the triangles it crosses, signed by
// the side the point lies on. A closed mesh with outward winding gives 4 for a point inside. Above
// a cube the top adds -2 and the bottom +2, giving 0. A mesh without triangles contains every
// point. The bounds, welded numbers and quadtree must be current, so BuildQuadtree comes first.
bool WavefrontMesh::Contains(float x, float y, float z, int flagCount, int32_t* vertexFlags) const {
    if (indices.empty()) return true;
    if (x < boundsMin[0] || x > boundsMax[0] || y < boundsMin[1] || y > boundsMax[1] || z < boundsMin[2] ||
        z > boundsMax[2])
        return false;
    // Flags are kept per welded position: a corner shared by vertices that
    // differ only in normal or texture coordinate counts once.
    if (!vertexFlags || flagCount < weldedCount || weldedIds.size() != positions.size() / 3) return false;
    // The line meets a corner exactly only now and then, so the corners met
    // are kept in a short list; the caller's flags (one per welded
    // position) are cleared and used only when the list runs full, instead
    // of clearing them all for every point.
    constexpr int kShortList = 16;
    int32_t met[kShortList];
    int metCount = 0;
    bool useFlags = false;
    // Returns true the first time a welded corner is met for this point. When a 17th different
    // corner arrives, the 16 listed ones are copied to the caller's flags and the flags take over;
    // their earlier content does not matter.
    auto firstMeeting = [&](int32_t id) {
        if (useFlags) {
            if (vertexFlags[id] == 1) return false;
            vertexFlags[id] = 1;
            return true;
        }
        for (int i = 0; i < metCount; ++i)
            if (met[i] == id) return false;
        if (metCount < kShortList) {
            met[metCount++] = id;
            return true;
        }
        std::fill(vertexFlags, vertexFlags + weldedCount, 0);
        for (int i = 0; i < metCount; ++i)
            vertexFlags[met[i]] = 1;
        vertexFlags[id] = 1;
        useFlags = true;
        return true;
    };
    int sum = 0;
    bool counted = false;
    const MeshQuadNode& leaf = quadtree.FindLeaf(x, y);
    for (const int32_t tri : leaf.triangles) {
        const size_t k = static_cast<size_t>(tri) * 3;
        const int32_t k0 = indices[k], k1 = indices[k + 1], k2 = indices[k + 2];
        const float* p0 = &positions[static_cast<size_t>(k0) * 3];
        const float* p1 = &positions[static_cast<size_t>(k1) * 3];
        const float* p2 = &positions[static_cast<size_t>(k2) * 3];
        // This is the z component of the triangle's normal. Zero means the triangle is parallel to
        // the line or has no area, so it cannot be crossed at a single point.
        const float cz = (p0[1] - p2[1]) * (p0[0] - p1[0]) - (p0[0] - p2[0]) * (p0[1] - p1[1]);
        if (cz == 0) continue;
        const float d = EdgeValue(p0, p1, x, y);
        const float e = EdgeValue(p1, p2, x, y);
        const float f = EdgeValue(p2, p0, x, y);
        if (!((d >= 0 && e >= 0 && f >= 0) || (d <= 0 && e <= 0 && f <= 0))) continue;
        const int zeros = (d == 0) + (e == 0) + (f == 0);
        // A crossing through the interior weighs 2. On an edge the two triangles that share it
        // weigh 1 each, which again makes 2.
        int h = 2;
        if (zeros == 1) {
            h = 1;
        } else if (zeros >= 2) {
            // Two zero edge values put the line on the corner those edges share: d and e meet at
            // p1, e and f at p2, f and d at p0. Only the first triangle at that corner counts,
            // with the full weight 2.
            const int32_t corner = (d == 0 && e == 0) ? k1 : (e == 0 && f == 0) ? k2 : k0;
            if (!firstMeeting(weldedIds[static_cast<size_t>(corner)])) continue;
        }
        const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const float bx = p2[0] - p0[0], by = p2[1] - p0[1], bz = p2[2] - p0[2];
        const float nx = ay * bz - az * by, ny = az * bx - ax * bz;
        // The sign tells which side of the triangle's plane the point is on. In the plane itself s
        // is 0 and counts as outside: on the top face of a cube the sum is -2 + 2 = 0.
        const float s = (x - p0[0]) * nx + (y - p0[1]) * ny + (z - p0[2]) * cz;
        sum += s >= 0 ? -h : h;
        counted = true;
    }
    return counted && sum == 4;
}
