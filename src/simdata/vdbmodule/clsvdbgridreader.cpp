#include "simdata/vdbmodule/clsvdbgridreader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <openvdb/io/Compression.h>
#include <openvdb/math/Half.h>

// The float grid is read by our own code, not by the library's file reader:
// that reader trusts every length, count and flag a file declares (it sizes a
// string of 4 GB from four bytes, loops four billion times at the end of the
// file, loads bytes into booleans). Here every declared size is checked
// against what the file still holds before anything is allocated, so a
// damaged file costs at most a small multiple of its own size. The layout
// read is the library's own (file format versions 222 to the current one),
// and the tree is built through the library's public calls.
namespace {

// What a damaged file gives: the message names what was wrong.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Str(const char* what, const char* how) {
    return std::string(what) + " " + how;
}

constexpr int64_t kMagic = 0x56444220;
constexpr uint32_t kOldestVersion = 222; // compressed node masks: every file of the last decade
constexpr uint32_t kInstancingVersion = 216;
constexpr uint32_t kCompressZip = 0x1, kCompressActiveMask = 0x2, kCompressBlosc = 0x4;
const char* const kFloatTree = "Tree_float_5_4_3";
const char* const kHalfSuffix = "_HalfFloat";

class Source {
public:
    Source(std::FILE* file, int64_t size) : mFile(file), mSize(size) {}

    int64_t Left() const { return mSize - mPos; }
    int64_t Pos() const { return mPos; }

    void Seek(int64_t pos, const char* what) {
        if (pos < 0 || pos > mSize) throw Damaged(Str(what, "points outside the file"));
        if (::fseeko(mFile, static_cast<off_t>(pos), SEEK_SET) != 0) throw Damaged("the file cannot be read");
        mPos = pos;
    }
    void Read(void* out, int64_t n, const char* what) {
        if (n < 0 || n > Left()) throw Damaged(Str(what, "runs past the end of the file"));
        if (n > 0 && std::fread(out, 1, static_cast<size_t>(n), mFile) != static_cast<size_t>(n))
            throw Damaged("the file cannot be read");
        mPos += n;
    }
    void Skip(int64_t n, const char* what) {
        if (n < 0 || n > Left()) throw Damaged(Str(what, "runs past the end of the file"));
        // Short steps are read: a seek drops the stream's buffer, and a leaf's
        // mask is skipped before every leaf's values.
        if (n <= 256) {
            char scratch[256];
            Read(scratch, n, what);
        } else {
            Seek(mPos + n, what);
        }
    }
    template <class T> T Get(const char* what) {
        T v;
        Read(&v, sizeof v, what);
        return v;
    }
    bool Flag(const char* what) {
        const uint8_t b = Get<uint8_t>(what);
        if (b > 1) throw Damaged(Str(what, "is neither true nor false"));
        return b != 0;
    }
    // A count of entries of at least minBytes each, which the rest of the file
    // must be able to hold.
    uint32_t Count(int64_t minBytes, const char* what) {
        const uint32_t n = Get<uint32_t>(what);
        if (static_cast<int64_t>(n) * minBytes > Left())
            throw Damaged(Str(what, "declares more entries than the file holds"));
        return n;
    }
    std::string String(const char* what) {
        const uint32_t n = Get<uint32_t>(what);
        if (n > Left()) throw Damaged(Str(what, "declares a length beyond the end of the file"));
        std::string s(n, '\0');
        Read(s.data(), n, what);
        return s;
    }

private:
    std::FILE* mFile;
    int64_t mSize;
    int64_t mPos = 0;
};

// A node mask of `bits` bits, stored as the library stores it: 64-bit words.
struct Mask {
    explicit Mask(int bits) : words(static_cast<size_t>(bits / 64), 0) {}
    void Load(Source& in, const char* what) {
        in.Read(words.data(), static_cast<int64_t>(words.size() * 8), what);
    }
    bool On(int i) const { return (words[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1u; }
    int CountOn() const {
        int n = 0;
        for (uint64_t w : words)
            n += __builtin_popcountll(w);
        return n;
    }
    std::vector<uint64_t> words;
};

// One compressed run of `bytes` bytes (blosc or zip): an 8-byte size, then
// the data; a size of minus the run's length stores it as it is.
void ReadChunk(Source& in, char* out, int64_t bytes, bool blosc) {
    const int64_t n = in.Get<int64_t>("a compressed block's size");
    if (n <= 0) {
        if (n != -bytes) throw Damaged("an uncompressed block has the wrong length");
        in.Read(out, bytes, "an uncompressed block");
        return;
    }
    // Neither compressor makes a block much larger than its data.
    const int64_t bound = static_cast<int64_t>(compressBound(static_cast<uLong>(bytes))) + 64;
    if (n > bound || n > in.Left()) throw Damaged("a compressed block declares an impossible size");
    // The block as the blosc reader takes it: its size, then its bytes.
    std::string framed(static_cast<size_t>(8 + n), '\0');
    std::memcpy(framed.data(), &n, 8);
    const char* packed = framed.data() + 8;
    in.Read(framed.data() + 8, n, "a compressed block");
    if (blosc) {
        // The blosc header names the sizes the decompressor will trust: both
        // must be the ones this block has.
        uint32_t raw = 0, stored = 0;
        if (n < 16) throw Damaged("a compressed block is too short");
        std::memcpy(&raw, packed + 4, 4);
        std::memcpy(&stored, packed + 12, 4);
        if (raw != static_cast<uint64_t>(bytes) || stored != static_cast<uint64_t>(n))
            throw Damaged("a compressed block's header disagrees with its size");
        std::istringstream stream(framed);
        openvdb::io::bloscFromStream(stream, out, static_cast<size_t>(bytes));
    } else {
        uLongf outLen = static_cast<uLongf>(bytes);
        if (uncompress(reinterpret_cast<Bytef*>(out), &outLen, reinterpret_cast<const Bytef*>(packed),
                       static_cast<uLong>(n)) != Z_OK ||
            outLen != static_cast<uLongf>(bytes))
            throw Damaged("a compressed block cannot be unpacked");
    }
}

struct GridLayout {
    uint32_t compression = 0;
    bool half = false;
    float background = 0.0f;
};

// `count` values of full or half width, as the grid's compression stores them.
void ReadValues(Source& in, const GridLayout& g, float* out, int count) {
    if (g.half && count == 0) return; // nothing at all is stored then
    const int width = g.half ? 2 : 4;
    const int64_t bytes = static_cast<int64_t>(count) * width;
    std::vector<char> raw(static_cast<size_t>(bytes));
    if (g.compression & kCompressBlosc)
        ReadChunk(in, raw.data(), bytes, true);
    else if (g.compression & kCompressZip)
        ReadChunk(in, raw.data(), bytes, false);
    else
        in.Read(raw.data(), bytes, "node values");
    if (!g.half) {
        if (bytes > 0) std::memcpy(out, raw.data(), static_cast<size_t>(bytes));
        return;
    }
    for (int i = 0; i < count; ++i) {
        uint16_t bits;
        std::memcpy(&bits, raw.data() + 2 * i, 2);
        openvdb::math::half h;
        h.setBits(bits);
        out[i] = static_cast<float>(h);
    }
}

// All `size` values of a node whose active voxels are `active`: the stored
// active values, the inactive ones rebuilt from the node's flag.
void ReadNodeValues(Source& in, const GridLayout& g, const Mask& active, int size, std::vector<float>& out) {
    const int8_t flag = in.Get<int8_t>("a node's value flag");
    enum { kNoMask = 0, kMinusBackground, kOneInactive, kMaskOnly, kMaskOneInactive, kMaskTwoInactive, kAll };
    if (flag < kNoMask || flag > kAll) throw Damaged("a node's value flag is unknown");
    float inactive1 = g.background;
    float inactive0 = flag == kNoMask ? g.background : -g.background;
    if (flag == kOneInactive || flag == kMaskOneInactive || flag == kMaskTwoInactive) {
        inactive0 = in.Get<float>("an inactive value");
        if (flag == kMaskTwoInactive) inactive1 = in.Get<float>("an inactive value");
    }
    Mask selection(size);
    if (flag == kMaskOnly || flag == kMaskOneInactive || flag == kMaskTwoInactive)
        selection.Load(in, "a node's selection mask");
    out.resize(static_cast<size_t>(size));
    const bool onlyActive = (g.compression & kCompressActiveMask) && flag != kAll;
    const int stored = onlyActive ? active.CountOn() : size;
    if (stored == size) {
        ReadValues(in, g, out.data(), size);
        return;
    }
    std::vector<float> packed(static_cast<size_t>(stored));
    ReadValues(in, g, packed.data(), stored);
    for (int i = 0, j = 0; i < size; ++i)
        out[static_cast<size_t>(i)] =
            active.On(i) ? packed[static_cast<size_t>(j++)] : (selection.On(i) ? inactive1 : inactive0);
}

// Child or tile i of a node of 2^log2 a side whose children span 2^childTotal.
openvdb::Coord NodeOffset(const openvdb::Coord& origin, int i, int log2, int childTotal) {
    const int x = i >> (2 * log2), y = (i >> log2) & ((1 << log2) - 1), z = i & ((1 << log2) - 1);
    return origin + openvdb::Coord(x << childTotal, y << childTotal, z << childTotal);
}

struct LeafTopology {
    openvdb::Coord origin;
    Mask active{512};
};

// The tree of levels root > 32^3 > 16^3 > 8^3: tiles go into the tree as
// they are read, leaves are listed for their values, which follow the whole
// topology in the same order.
class TreeReader {
public:
    TreeReader(Source& in, const GridLayout& g, openvdb::FloatTree& tree) : mIn(in), mGrid(g), mTree(tree) {}

    void Topology() {
        const int32_t buffers = mIn.Get<int32_t>("the tree's buffer count");
        (void)buffers; // always 1 since long ago; the library ignores it too
        mGrid.background = mIn.Get<float>("the background value");
        mTree.root().setBackground(mGrid.background, false);
        const uint32_t tiles = mIn.Count(17, "the root's tile count");
        const uint32_t children = mIn.Count(12 + 8192, "the root's child count");
        for (uint32_t n = 0; n < tiles; ++n) {
            int32_t v[3];
            mIn.Read(v, sizeof v, "a root tile");
            const float value = mIn.Get<float>("a root tile");
            const bool on = mIn.Flag("a root tile's state");
            const openvdb::Coord c(v[0], v[1], v[2]);
            CheckAligned(c, 12);
            if (on || value != mGrid.background) mTree.addTile(3, c, value, on);
        }
        openvdb::Coord last;
        for (uint32_t n = 0; n < children; ++n) {
            int32_t v[3];
            mIn.Read(v, sizeof v, "a root child");
            const openvdb::Coord c(v[0], v[1], v[2]);
            CheckAligned(c, 12);
            // The library keeps root children sorted and reads their values in
            // that order: a file that lists them otherwise is not one it wrote.
            if (n > 0 && !(last < c)) throw Damaged("the root's children are out of order");
            last = c;
            Upper(c);
        }
    }

    // The leaves, with the values that follow the topology when `read`, or
    // with their active states alone (values at the background).
    void Leaves(bool read) {
        std::vector<float> values(512, mGrid.background);
        for (const LeafTopology& leaf : mLeaves) {
            if (read) {
                mIn.Skip(64, "a leaf's mask"); // the topology's copy is the one used
                ReadNodeValues(mIn, mGrid, leaf.active, 512, values);
            }
            openvdb::FloatTree::LeafNodeType* node = mTree.touchLeaf(leaf.origin);
            // Values and states whole: the leaf stores them as read.
            std::memcpy(node->buffer().data(), values.data(), 512 * sizeof(float));
            openvdb::FloatTree::LeafNodeType::NodeMaskType mask;
            for (openvdb::Index w = 0; w < 8; ++w)
                mask.template getWord<uint64_t>(w) = leaf.active.words[w];
            node->setValueMask(mask);
        }
    }

private:
    static void CheckAligned(const openvdb::Coord& c, int total) {
        const int32_t m = (1 << total) - 1;
        if ((c.x() & m) || (c.y() & m) || (c.z() & m)) throw Damaged("a node's origin is not on its grid");
    }

    // A node of 2^(3 log2) entries over children 2^childTotal a side: its
    // tiles go into the tree at `level`, each child to `child`. The tiles are
    // placed before any child is read, as children reuse the value array.
    template <class Child>
    void Internal(const openvdb::Coord& origin, int log2, int childTotal, int level, Child child) {
        const int size = 1 << (3 * log2);
        Mask children(size), active(size);
        children.Load(mIn, "a node's child mask");
        active.Load(mIn, "a node's value mask");
        ReadNodeValues(mIn, mGrid, active, size, mValues);
        for (int i = 0; i < size; ++i)
            if (!children.On(i))
                Tile(level, NodeOffset(origin, i, log2, childTotal), mValues[static_cast<size_t>(i)],
                     active.On(i));
        for (int i = 0; i < size; ++i)
            if (children.On(i)) child(NodeOffset(origin, i, log2, childTotal));
    }

    // 32^3 entries over nodes of 16^3 entries over leaves of 8^3.
    void Upper(const openvdb::Coord& origin) {
        Internal(origin, 5, 7, 2, [this](const openvdb::Coord& c) {
            Internal(c, 4, 3, 1, [this](const openvdb::Coord& leafOrigin) {
                LeafTopology leaf;
                leaf.origin = leafOrigin;
                leaf.active.Load(mIn, "a leaf's mask");
                mLeaves.push_back(std::move(leaf));
            });
        });
    }

    void Tile(int level, const openvdb::Coord& c, float value, bool on) {
        if (on || value != mGrid.background) mTree.addTile(static_cast<openvdb::Index>(level), c, value, on);
    }

    Source& mIn;
    GridLayout mGrid;
    openvdb::FloatTree& mTree;
    std::vector<float> mValues;
    std::vector<LeafTopology> mLeaves;
};

// A grid's place in the file and how its values are stored.
struct Descriptor {
    std::string name, type, parent;
    bool half = false;
    int64_t gridPos = 0, blockPos = 0, endPos = 0;
};

// Key and value pairs before a grid (or the file): skipped, except the one
// flag that says values are stored at half width.
void ReadMetadata(Source& in, bool* half) {
    const uint32_t count = in.Count(12, "a metadata count");
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = in.String("a metadata name");
        const std::string type = in.String("a metadata type");
        const uint32_t bytes = in.Get<uint32_t>("a metadata size");
        if (half && name == "is_saved_as_half_float") {
            if (type != "bool" || bytes != 1) throw Damaged("the half-float flag is not a flag");
            *half = in.Flag("the half-float flag");
        } else {
            in.Skip(bytes, "a metadata value");
        }
    }
}

// Index-space voxels are all the program uses: the transform is only
// stepped over, which needs its kind.
void SkipMap(Source& in, bool nested) {
    const std::string type = in.String("a transform's kind");
    if (type == "AffineMap" || type == "UnitaryMap")
        in.Skip(128, "a transform");
    else if (type == "ScaleMap" || type == "UniformScaleMap")
        in.Skip(120, "a transform");
    else if (type == "ScaleTranslateMap" || type == "UniformScaleTranslateMap")
        in.Skip(144, "a transform");
    else if (type == "TranslationMap")
        in.Skip(24, "a transform");
    else if (type == "NonlinearFrustumMap" && !nested) {
        in.Skip(64, "a frustum transform");
        SkipMap(in, true);
    } else
        throw Damaged("a transform of unknown kind \"" + type.substr(0, 64) + "\"");
}

openvdb::FloatGrid::Ptr ReadGrid(Source& in, const Descriptor& d, bool withValues) {
    GridLayout g;
    in.Seek(d.gridPos, "a grid's position");
    g.compression = in.Get<uint32_t>("a grid's compression");
    bool half = false;
    ReadMetadata(in, &half);
    if (half != d.half) throw Damaged("the grid's half-float flags disagree");
    g.half = half;
    SkipMap(in, false);
    openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create();
    TreeReader tree(in, g, grid->tree());
    tree.Topology();
    if (!withValues) {
        tree.Leaves(false);
        return grid;
    }
    if (d.blockPos < in.Pos() || d.blockPos > d.endPos) throw Damaged("a grid's value position is wrong");
    in.Seek(d.blockPos, "a grid's values");
    tree.Leaves(true);
    if (in.Pos() > d.endPos) throw Damaged("a grid runs past its stated end");
    return grid;
}

openvdb::FloatGrid::Ptr ReadNamedFloatGrid(std::FILE* file, int64_t size, const std::string& name,
                                           bool withValues, bool& notFloat) {
    Source in(file, size);
    if (in.Get<int64_t>("the file's magic number") != kMagic) throw Damaged("it is not a VDB file");
    const uint32_t version = in.Get<uint32_t>("the format version");
    if (version < kOldestVersion || version > openvdb::OPENVDB_FILE_VERSION)
        throw Damaged("its format version " + std::to_string(version) + " is not one this program reads (" +
                      std::to_string(kOldestVersion) + " to " +
                      std::to_string(openvdb::OPENVDB_FILE_VERSION) + ")");
    in.Skip(8, "the library version");
    if (!in.Flag("the grid offset flag")) throw Damaged("it was written as a stream, without grid offsets");
    in.Skip(36, "the file's identifier");
    ReadMetadata(in, nullptr);
    const uint32_t grids = in.Count(36, "the grid count");
    std::vector<Descriptor> all;
    for (uint32_t i = 0; i < grids; ++i) {
        Descriptor d;
        d.name = in.String("a grid name");
        d.type = in.String("a grid type");
        if (d.type.size() > std::strlen(kHalfSuffix) &&
            d.type.compare(d.type.size() - std::strlen(kHalfSuffix), std::string::npos, kHalfSuffix) == 0) {
            d.half = true;
            d.type.resize(d.type.size() - std::strlen(kHalfSuffix));
        }
        if (version >= kInstancingVersion) d.parent = in.String("a grid's parent name");
        d.gridPos = in.Get<int64_t>("a grid position");
        d.blockPos = in.Get<int64_t>("a grid position");
        d.endPos = in.Get<int64_t>("a grid position");
        // An instance stores no values of its own: its value position is 0.
        const bool valuesInOrder = d.parent.empty() ? d.gridPos <= d.blockPos && d.blockPos <= d.endPos
                                                    : d.blockPos == 0 && d.gridPos <= d.endPos;
        if (d.gridPos < in.Pos() || !valuesInOrder || d.endPos > size)
            throw Damaged("a grid's positions are outside the file");
        in.Seek(d.endPos, "the next grid");
        all.push_back(std::move(d));
    }
    // The first grid of the name, as the library finds it; an instance shares
    // the tree of the grid it names.
    auto find = [&all](const std::string& n) {
        return std::find_if(all.begin(), all.end(), [&n](const Descriptor& d) { return d.name == n; });
    };
    auto it = find(name);
    if (it == all.end()) return nullptr;
    if (!it->parent.empty()) {
        it = find(it->parent);
        if (it == all.end() || !it->parent.empty()) throw Damaged("an instanced grid has no grid to share");
    }
    if (it->type != kFloatTree) {
        notFloat = true;
        return nullptr;
    }
    return ReadGrid(in, *it, withValues);
}

} // namespace

namespace VdbGridReader {

Outcome ReadFloatGrid(std::FILE* file, const std::string& name, bool withValues) {
    Outcome out;
    try {
        if (::fseeko(file, 0, SEEK_END) != 0) throw Damaged("its size cannot be read");
        const int64_t size = ::ftello(file);
        if (size < 0 || ::fseeko(file, 0, SEEK_SET) != 0) throw Damaged("its size cannot be read");
        bool notFloat = false;
        out.grid = ReadNamedFloatGrid(file, size, name, withValues, notFloat);
        out.result = out.grid ? Result_Read : notFloat ? Result_NotFloat : Result_NoGrid;
        if (out.grid) out.grid->setName(name);
    } catch (const std::exception& e) {
        // Damaged, or a library failure (blosc) or memory: one message either way.
        out.grid.reset();
        out.result = Result_Damaged;
        out.error = e.what();
    }
    return out;
}

} // namespace VdbGridReader
