// The particle and volume booleans on generated grids: type x shape against
// the analytic counts, targets resolved when the state copy is taken (a
// primitive, a mesh, a missing name, a scale of 0), the mask tables of the
// volume form, their signatures, project text and page copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/objfixtures.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsbooleanmodifierpanel.h"
#include "modifier/clsparticlebooleanexe.h"
#include "param/clsattributesnapshot.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlemodifierrun.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesnap.h"

namespace {

// Grid coordinates are k / 4 for k = -6 ... 6 (13 per axis).
constexpr int kHalf = 6;
// 13 points per axis make a grid of 13^3 = 2197 particles, spanning -1.5 to 1.5.
constexpr int kSide = 2 * kHalf + 1;

// Starts each test from an empty scene and offers helpers that add objects below the root. The
// root owns what they return, so those pointers end with DeleteChildren, which runs before the
// base fixture is torn down.
class BooleanTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
    }
    SceneObj_cls* Add(const char* className, const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        return root->AppendChild(SceneObjFactory::Create(className, root, "ANY", name));
    }
    Particle_cls* AddParticle(const wxString& name) {
        return static_cast<Particle_cls*>(Add("Particle_cls", name));
    }
    Primitive_cls* AddPrimitive(const wxString& name, const char* type, double x, double y, double z) {
        auto* p = static_cast<Primitive_cls*>(Add("Primitive_cls", name));
        // The type item stores the index of the type as text, so the name has to be turned into
        // its index first.
        p->mType.SetValue(wxString::Format("%d", Primitive_cls::TypeIndexOf(type)));
        p->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        return p;
    }
    MeshObj_cls* AddMesh(const wxString& name, const std::string& obj, double x, double y, double z) {
        auto* m = static_cast<MeshObj_cls*>(Add("MeshObj_cls", name));
        // Loading from text keeps the test free of mesh files. A failed load is reported but the
        // object is still returned.
        EXPECT_TRUE(m->GetMesh().LoadObjText(obj, "", 0, false));
        m->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        return m;
    }
    // Type 0 is Intersect, 1 Difference and 2 Add; shape 0 is the box, 1 the sphere and 2 the
    // target object. The new modifier is found again by its name, so names must differ within one
    // object.
    static BooleanModifier_cls* AddBoolean(SceneObj_cls& o, const wxString& name, int type, int shape,
                                           const wxString& target) {
        o.AddModifier("ParticleBoolean_cls", name);
        auto* b = static_cast<BooleanModifier_cls*>(o.FindAttributeByName(name, 0));
        b->mBooleanType.SetValue(wxString::Format("%d", type));
        b->mBooleanShape.SetValue(wxString::Format("%d", shape));
        b->mBooleanObject.SetValue(target);
        return b;
    }
};

// A frame holding the grid, every weight `weight`.
void MakeGrid(ParticleForRender_cls& f, float weight) {
    // All three flags are off because the booleans under test need positions and weights alone.
    const bool noValues[3] = {false, false, false};
    f.AllocFrameArrays(kSide * kSide * kSide, true, false, noValues);
    int i = 0;
    for (int z = -kHalf; z <= kHalf; ++z)
        for (int y = -kHalf; y <= kHalf; ++y)
            for (int x = -kHalf; x <= kHalf; ++x, ++i) {
                // Multiples of 0.25 are exact in single precision, so a point meant to lie on a
                // face or on the sphere lies there exactly and the closed and strict tests can be
                // told apart.
                f.mpXYZ[3 * i] = 0.25f * float(x);
                f.mpXYZ[3 * i + 1] = 0.25f * float(y);
                f.mpXYZ[3 * i + 2] = 0.25f * float(z);
                f.mpWeight[i] = weight;
            }
}

// Grid points (in quarters) for which the predicate holds.
int CountGrid(const std::function<bool(int, int, int)>& holds) {
    int n = 0;
    // Counts in whole quarters, so the expected numbers carry no rounding: a radius of 1 becomes 4
    // quarters, or 16 when squared.
    for (int z = -kHalf; z <= kHalf; ++z)
        for (int y = -kHalf; y <= kHalf; ++y)
            for (int x = -kHalf; x <= kHalf; ++x)
                n += holds(x, y, z) ? 1 : 0;
    return n;
}

// A particle counts as visible when its weight is not 0. Intersect and Difference hide by clearing
// the weight, Add shows by setting it.
int Visible(const ParticleForRender_cls& f) {
    int n = 0;
    for (int i = 0; i < f.mNum; ++i)
        n += f.mpWeight[i] != 0.0f ? 1 : 0;
    return n;
}

// The modifier pass's walk before the sort keys over the object's copy.
void RunWalk0(Particle_cls& p, ParticleForRender_cls& frame) {
    ObjectStateCopy_cls state;
    // Targets are resolved while this copy is taken, so later scene edits need a new copy to take
    // effect. The copy has to live until the walk is over, since the run refers to it.
    p.TakeSnapshot(state, 0.0);
    ParticleModifierRun run{frame, state, 0.0, 0, 0, false};
    // The entries run in list order on the same weights, so a later one sees the result of those
    // before it. Entries whose class has no particle walk are passed over.
    for (const auto& a : state.attributes)
        if (auto step = ModifierFlagsOf(a->mClassName.GetValue()).particleWalk) step(*a, run);
}

// The same bounds hold on all three axes. With lo = 0 and hi = 4 the closed form accepts 0 to 4,
// which is 5^3 = 125 grid points, and the strict form 1 to 3, which is 3^3 = 27.
bool InBox(int x, int y, int z, int lo, int hi, bool strict) {
    for (int c : {x, y, z})
        if (strict ? !(lo < c && c < hi) : (c < lo || c > hi)) return false;
    return true;
}

// A closed mesh cube [0, 1]^3 with a normal per face (24 vertices, 12
// triangles) and 40 stray positions no face uses: more vertices than
// triangles, so a scratch array of one entry per triangle is too short.
std::string CubeWithStrayVertices() {
    std::string obj = testutil::CubeObj("none.mtl");
    // The strays lie at x = 5 and z = 7, outside the cube, so they add to the vertex count without
    // changing which points are inside.
    for (int i = 0; i < 40; ++i)
        obj += "v 5 " + std::to_string(i) + " 7\n";
    return obj;
}

TEST_F(BooleanTest, ParticleTypeByShapeMatchesTheAnalyticCounts) {
    const int total = kSide * kSide * kSide;
    // Squared distance in quarters from a centre on the x axis; cx = 2 stands for x = 0.5, the
    // position of "Ball".
    auto sphere = [](int cx) {
        return [cx](int x, int y, int z) { return (x - cx) * (x - cx) + y * y + z * z; };
    };
    // The start weight is 1 for types that hide particles and 0 for Add, because each type would
    // otherwise have nothing to change and the test could not tell it from doing nothing.
    struct Case {
        const char* what;
        int type, shape;
        const char* target;
        float startWeight;
        int expected;
    };
    // For the box this means 125 visible after Intersect, 2197 - 27 = 2170 after Difference and 27
    // after Add. The sphere follows the same pattern, closed for Intersect and strict for the
    // others, while an object target is closed for all three types.
    const Case cases[] = {
        // Box 0 ... 1 (quarters 0 ... 4): faces stay for Intersect.
        {"box intersect keeps faces", 0, 0, "None", 1.0f,
         CountGrid([](int x, int y, int z) { return InBox(x, y, z, 0, 4, false); })},
        {"box difference is strict", 1, 0, "None", 1.0f,
         total - CountGrid([](int x, int y, int z) { return InBox(x, y, z, 0, 4, true); })},
        {"box add is strict", 2, 0, "None", 0.0f,
         CountGrid([](int x, int y, int z) { return InBox(x, y, z, 0, 4, true); })},
        // Sphere of radius 1 at the origin without a target (16 quarters squared).
        {"sphere intersect keeps the surface", 0, 1, "None", 1.0f,
         CountGrid([&](int x, int y, int z) { return sphere(0)(x, y, z) <= 16; })},
        {"sphere difference", 1, 1, "None", 1.0f,
         total - CountGrid([&](int x, int y, int z) { return sphere(0)(x, y, z) < 16; })},
        {"sphere add", 2, 1, "None", 0.0f,
         CountGrid([&](int x, int y, int z) { return sphere(0)(x, y, z) < 16; })},
        {"sphere on a moved primitive", 0, 1, "Ball", 1.0f,
         CountGrid([&](int x, int y, int z) { return sphere(2)(x, y, z) <= 16; })},
        {"renamed target: sphere at the origin", 0, 1, "Gone", 1.0f,
         CountGrid([&](int x, int y, int z) { return sphere(0)(x, y, z) <= 16; })},
        // Object: the primitive sphere at x = 0.5 (closed).
        {"object primitive intersect", 0, 2, "Ball", 1.0f,
         CountGrid([&](int x, int y, int z) { return sphere(2)(x, y, z) <= 16; })},
        {"object primitive difference", 1, 2, "Ball", 1.0f,
         total - CountGrid([&](int x, int y, int z) { return sphere(2)(x, y, z) <= 16; })},
        {"object primitive add", 2, 2, "Ball", 0.0f,
         CountGrid([&](int x, int y, int z) { return sphere(2)(x, y, z) <= 16; })},
        // The mesh cube moved by 0.1: quarters 1 ... 4 inside on each axis.
        {"object mesh intersect", 0, 2, "Cube", 1.0f, 4 * 4 * 4},
        {"object mesh difference", 1, 2, "Cube", 1.0f, total - 4 * 4 * 4},
        {"renamed target: object changes nothing", 0, 2, "Gone", 1.0f, total},
        {"object naming a camera changes nothing", 0, 2, "Cam", 1.0f, total},
        // A scale of 0 cannot be inverted: the target contains nothing.
        {"flat target intersect", 0, 2, "Flat", 1.0f, 0},
        {"flat target difference", 1, 2, "Flat", 1.0f, total},
        {"flat sphere target intersect", 0, 1, "Flat", 1.0f, 0},
    };
    // At scale 1 the primitive sphere has radius 1, which is why its cases compare with 16 squared
    // quarters.
    AddPrimitive("Ball", "Sphere", 0.5, 0, 0);
    AddMesh("Cube", CubeWithStrayVertices(), 0.1, 0.1, 0.1);
    // The camera does exist in the scene but offers no shape to test against, so it must act like
    // a missing name and not like an empty target, which would hide all particles under Intersect.
    Add("Camera_cls", "Cam");
    Primitive_cls* flat = AddPrimitive("Flat", "Box", 0, 0, 0);
    flat->FindParamGroup("Scale", "")->SetInitialValues(0, 0, 0, 0);
    Particle_cls* p = AddParticle("P");
    BooleanModifier_cls* b = AddBoolean(*p, "Boolean", 0, 0, "None");
    // Sets the box shape to 0 ... 1 on each axis; the sphere and object cases ignore these ranges.
    for (const char* g : {"X Min/Max", "Y Min/Max", "Z Min/Max"})
        b->FindParamGroup(g)->SetInitialValues(0, 1, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b->mBooleanType.SetValue(wxString::Format("%d", c.type));
        b->mBooleanShape.SetValue(wxString::Format("%d", c.shape));
        b->mBooleanObject.SetValue(c.target);
        // A fresh grid per case, because the walk changes the weights in place. RunWalk0 takes a
        // fresh copy as well, so the settings made just above are the ones that act.
        ParticleForRender_cls frame;
        MakeGrid(frame, c.startWeight);
        RunWalk0(*p, frame);
        EXPECT_EQ(Visible(frame), c.expected);
    }
}

// "Add" after "Difference" with the same shape shows the particles again.
TEST_F(BooleanTest, AddAfterDifferenceRestoresAndAFlatTargetIsToldOnce) {
    // A scale of 0 on a single axis is enough to make the matrix impossible to invert.
    AddPrimitive("Flat", "Box", 0, 0, 0)->FindParamGroup("Scale", "")->SetInitialValues(1, 0, 1, 0);
    Particle_cls* p = AddParticle("P");
    // Both entries use the unit sphere at the origin with the strict test. Remove sets the weights
    // inside to 0 and Restore sets the same ones again, so all 2197 particles are back.
    AddBoolean(*p, "Remove", 1, 1, "None");
    AddBoolean(*p, "Restore", 2, 1, "None");
    ParticleForRender_cls frame;
    MakeGrid(frame, 1.0f);
    RunWalk0(*p, frame);
    EXPECT_EQ(Visible(frame), kSide * kSide * kSide);

    // Runs third, on a full grid after the first two cancel out. The target contains nothing, so
    // Intersect leaves no particle visible.
    AddBoolean(*p, "Flat", 0, 2, "Flat");
    // The capture spans three walks, each with its own state copy, so the single message shows
    // that the notice is not repeated for each copy.
    testutil::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        MakeGrid(frame, 1.0f);
        RunWalk0(*p, frame);
        EXPECT_EQ(Visible(frame), 0);
    }
    EXPECT_EQ(log.Count("Flat"), 1);
}

// Entries off change nothing and sign empty; the signature follows the shape,
// the owner's matrix and the target.
TEST_F(BooleanTest, SignaturesFollowShapeOwnerAndTarget) {
    Primitive_cls* ball = AddPrimitive("Ball", "Sphere", 0.5, 0, 0);
    Particle_cls* p = AddParticle("P");
    BooleanModifier_cls* b = AddBoolean(*p, "B", 0, 2, "Ball");
    // Takes a new copy on each call, as the signature has to reflect the scene at that moment, and
    // checks that the direct call and the one through the class flags return the same text.
    auto sign = [&] {
        ObjectStateCopy_cls state;
        p->TakeSnapshot(state, 0.0);
        const AttributeSnapshot* s = state.FindAttribute("ParticleBoolean_cls", 0);
        const wxString viaState = BooleanModifier_cls::GetSignature(state, *s, 0.0);
        EXPECT_EQ(ModifierFlagsOf("ParticleBoolean_cls").particleSignature(*s, 0.0), viaState);
        return viaState;
    };
    const wxString first = sign();
    EXPECT_FALSE(first.empty());
    // Two copies of an unchanged scene have to sign alike; otherwise the later inequalities would
    // prove nothing.
    EXPECT_EQ(sign(), first);
    // Moves the target from x = 0.5 to x = 1. The modifier's own settings stay the same, so the
    // change can come only from the resolved target.
    ball->FindParamGroup("Position", "")->SetInitialValues(1, 0, 0, 0);
    const wxString moved = sign();
    EXPECT_NE(moved, first);
    // Moving the owner changes how its particles lie relative to the target, so the signature has
    // to change although neither target nor settings did.
    p->FindParamGroup("Position", "")->SetInitialValues(0, 2, 0, 0);
    EXPECT_NE(sign(), moved);
    b->mValidity.SetValue("0");
    EXPECT_EQ(sign(), "");
}

// Moving, renaming and reloading the target on the main thread while the
// particle workers run on their copy: the copy's result is the one of the
// moment it was taken.
TEST_F(BooleanTest, SceneEditsWhileWorkersRunDoNotReachTheCopy) {
    MeshObj_cls* cube = AddMesh("Cube", CubeWithStrayVertices(), 0.1, 0.1, 0.1);
    Particle_cls* p = AddParticle("P");
    AddBoolean(*p, "B", 0, 2, "Cube");
    auto state = std::make_unique<ObjectStateCopy_cls>();
    // From here on the particle result is fixed by the copy, with the cube at 0.1 ... 1.1.
    p->TakeSnapshot(*state, 0.0);
    ParticleForRender_cls frame;
    MakeGrid(frame, 1.0f);
    // The volume form on the mask thread of a preparation, over a grid whose
    // voxel centres lie inside the cube at 0.1 ... 1.1 for s = 1/8 ... 7/8.
    p->AddDataProc("VolumeBoolean_cls", "V");
    auto* v = static_cast<BooleanModifier_cls*>(p->GetDataProcAt(0));
    v->mBooleanShape.SetValue("2");
    v->mBooleanObject.SetValue("Cube");
    // A second copy is needed because the first was taken before the volume boolean was added. It
    // too is taken on the main thread before the worker starts, and its ownership passes to
    // Prepare.
    auto volumeState = std::make_unique<ObjectStateCopy_cls>();
    p->TakeSnapshot(*volumeState, 0.0);
    auto step = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    // 8^3 = 512 voxels of 8 bits, filled with 9, so a kept voxel is recognised by its value and a
    // masked one drops out of the count.
    step->nx = step->ny = step->nz = 8;
    step->is16 = 0;
    step->AllocateBuffers();
    std::fill(step->data8.get(), step->data8.get() + 512, uint8_t(9));
    VolumeForRender_cls volume;
    // The worker uses the frame, the copies and the volume by reference, so they have to stay
    // alive, and the main thread must leave them alone, until the join.
    std::thread worker([&] {
        ParticleModifierRun run{frame, *state, 0.0, 0, 0, false};
        for (const auto& a : state->attributes)
            if (auto walk = ModifierFlagsOf(a->mClassName.GetValue()).particleWalk) walk(*a, run);
        volume.Prepare(step.get(), nullptr, 0, 0.0, std::move(volumeState), false, 0.0);
    });
    // Each round moves the cube, switches its name and loads a mesh of another size. A walk that
    // reached the live object would find another place, no target or replaced mesh data.
    for (int i = 0; i < 20; ++i) {
        cube->FindParamGroup("Position", "")->SetInitialValues(i, 0, 0, 0);
        cube->SetName(i % 2 ? "Other" : "Cube");
        cube->GetMesh().LoadObjText(testutil::SphereObj(8 + i, 6), "", 0, false);
    }
    // The results may be read only after the join, since the worker writes both of them.
    worker.join();
    // Quarters 1 to 4, that is 0.25 to 1.0, lie between 0.1 and 1.1 on each axis, which leaves 4^3
    // = 64 particles.
    EXPECT_EQ(Visible(frame), 4 * 4 * 4);
    ASSERT_NE(volume.data8, nullptr);
    // Of the eight voxel centres on an axis the four positive ones, 1/8 to 7/8, fall into 0.1 ...
    // 1.1, so again 4^3 = 64 keep the value 9.
    EXPECT_EQ(std::count(volume.data8.get(), volume.data8.get() + 512, uint8_t(9)), 4 * 4 * 4);
}

// ---------------------------------------------------------------- volumes

std::unique_ptr<AttributeSnapshot> VolumeEntry(int type, int shape, const std::vector<double>& ranges,
                                               double radius, bool on = true) {
    // A boolean built outside any scene. It can be destroyed on return because the snapshot owns
    // copies of its settings and groups.
    BooleanModifier_cls b("VolumeBoolean_cls", "B", "V");
    b.mValidity.SetValue(on ? "1" : "0");
    b.mBooleanType.SetValue(wxString::Format("%d", type));
    b.mBooleanShape.SetValue(wxString::Format("%d", shape));
    const char* groups[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    // The ranges come as min and max for X, Y and Z. A list of any other length, such as the empty
    // one of the sphere cases, leaves the groups at their defaults.
    for (int a = 0; a < 3 && ranges.size() == 6; ++a)
        b.FindParamGroup(groups[a])->SetInitialValues(ranges[2 * a], ranges[2 * a + 1], 0, 0);
    b.FindParamGroup("Radius")->SetInitialValues(radius, 0, 0, 0);
    auto s = std::make_unique<AttributeSnapshot>();
    b.MakeSnapshot(*s);
    return s;
}

// Turns mask bytes 0 and 1 into digits, so that a failing case prints the whole mask.
std::string MaskText(const std::vector<unsigned char>& m) {
    std::string s;
    for (unsigned char c : m)
        s += char('0' + c);
    return s;
}

class VolumeBooleanTest : public testutil::GlobalsFixture {};

TEST_F(VolumeBooleanTest, BoxColumnsRowsAndSlices) {
    const std::vector<double> all = {0, 1, 0, 1, 0, 1};
    // A voxel centre lies at (i + 0.5) / n, so 8 columns have centres 1/16, 3/16 and so on, and
    // the range 0.25 ... 0.75 holds columns 2 to 5. Two rows have centres 0.25 and 0.75: a Y min
    // of 0.25 keeps both under the closed Intersect, while the strict Difference clears the second
    // one alone, giving "10".
    const struct {
        const char* what;
        int type;
        std::vector<double> ranges;
        int nx, ny, nz;
        std::vector<unsigned char> start;
        const char* expected; // x fastest, then y, then z
    } cases[] = {
        {"X 0.25 ... 0.75 on 8 columns keeps 2 ... 5", 0, {0.25, 0.75, 0, 1, 0, 1}, 8, 1, 1, {}, "00111100"},
        {"clamped X range: c0 = 0, c1 = nx", 0, {-3, 7, 0, 1, 0, 1}, 4, 1, 1, {}, "1111"},
        {"a centre on Y min survives Intersect", 0, {0, 1, 0.25, 1, 0, 1}, 1, 2, 1, {}, "11"},
        {"and is not cleared by Difference", 1, {0, 1, 0.25, 1, 0, 1}, 1, 2, 1, {}, "10"},
        {"Z outside clears whole slices", 0, {0, 1, 0, 1, 0.5, 1}, 2, 1, 2, {}, "0011"},
        {"a slice centre on Z max survives Intersect", 0, {0, 1, 0, 1, 0, 0.75}, 1, 1, 2, {}, "11"},
        {"is not cleared by Difference", 1, {0, 1, 0, 1, 0, 0.75}, 1, 1, 2, {}, "01"},
        {"and is not set by Add", 2, {0, 1, 0, 1, 0, 0.75}, 1, 1, 2, {0, 0}, "10"},
        {"a slice centre on Z min is not set by Add", 2, {0, 1, 0, 1, 0.25, 1}, 1, 1, 2, {0, 0}, "01"},
        {"Difference clears the strict inside", 1, {0.25, 0.75, 0, 1, 0, 1}, 4, 1, 1, {}, "1001"},
        {"Difference with c1 <= c0 does nothing", 1, {0.75, 0.25, 0, 1, 0, 1}, 4, 1, 1, {}, "1111"},
        {"Add sets the strict inside", 2, {0.25, 0.75, 0, 1, 0, 1}, 4, 1, 1, {0, 0, 0, 0}, "0110"},
        {"an unknown type does nothing", 7, all, 2, 1, 1, {1, 0}, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> mask = c.start;
        // An empty start stands for a mask of ones, which suits Intersect and Difference; the Add
        // cases give zeros, as Add can only set voxels.
        if (mask.empty()) mask.assign(size_t(c.nx) * c.ny * c.nz, 1);
        BooleanModifier_cls::MaskBox(*VolumeEntry(c.type, 0, c.ranges, 1), mask.data(), c.nx, c.ny, c.nz,
                                     0.0);
        EXPECT_EQ(MaskText(mask), c.expected);
    }
}

// The sphere masks whole runs of columns; each voxel must still get the
// result of its own test, d^2 = sx^2 + sy^2 + sz^2 < r^2 in single precision.
TEST_F(VolumeBooleanTest, SphereRunsEqualThePerVoxelTest) {
    // Unequal sides would reveal swapped axes. Odd counts put a voxel centre at s = 0, even counts
    // do not, and 1x1x1 has that centre voxel alone.
    const int32_t sizes[][3] = {{7, 5, 9}, {1, 1, 1}, {2, 3, 4}, {16, 16, 16}};
    // Radius 0 has nothing strictly inside, not even the centre, since 0 < 0 is false. Radius 2
    // exceeds the corner distance of about 1.73 and takes in all voxels. With NaN the comparison
    // is false throughout, so Intersect clears everything and the other types change nothing.
    const double radii[] = {0.0, 0.3, 0.7071, 0.9999, 1.0, 1.2, 2.0, std::nan("")};
    for (const auto& n : sizes)
        for (double r : radii)
            for (int type = 0; type < 3; ++type) {
                SCOPED_TRACE(testing::Message()
                             << n[0] << "x" << n[1] << "x" << n[2] << " r " << r << " type " << type);
                const size_t count = size_t(n[0]) * n[1] * n[2];
                std::vector<unsigned char> start(count);
                // Clears every third voxel at the start, so a voxel that keeps its value can be
                // told from one that was set to 1.
                for (size_t i = 0; i < count; ++i)
                    start[i] = (i * 5) % 3 ? 1 : 0;
                std::vector<unsigned char> mask = start;
                BooleanModifier_cls::MaskSphere(*VolumeEntry(type, 1, {}, r), mask.data(), n[0], n[1], n[2],
                                                0.0);
                // The radius is narrowed to single precision before it is squared. Squaring it in
                // double precision could put a voxel near the surface on the other side.
                const float rf = static_cast<float>(r), r2 = rf * rf;
                // Maps index i of k to the centre of its cell in -1 ... 1; for k = 3 the results
                // are about -2/3, 0 and 2/3.
                auto s = [](int i, int k) {
                    return 2.0f * ((static_cast<float>(i) + 0.5f) / static_cast<float>(k)) - 1.0f;
                };
                size_t i = 0, wrong = 0;
                for (int z = 0; z < n[2]; ++z)
                    for (int y = 0; y < n[1]; ++y)
                        for (int x = 0; x < n[0]; ++x, ++i) {
                            const float sx = s(x, n[0]), sy = s(y, n[1]), sz = s(z, n[2]);
                            const bool in =
                                static_cast<double>(sx * sx + sy * sy + sz * sz) < static_cast<double>(r2);
                            // Intersect keeps the start value inside and clears outside,
                            // Difference does the reverse, and Add sets inside and keeps outside.
                            const unsigned char want = type == 0   ? (in ? start[i] : 0)
                                                       : type == 1 ? (in ? 0 : start[i])
                                                                   : (in ? 1 : start[i]);
                            // Mismatches are added up and checked once per combination, so a fault
                            // gives one message and not one per voxel.
                            wrong += mask[i] != want;
                        }
                EXPECT_EQ(wrong, 0u);
            }
}

TEST_F(VolumeBooleanTest, SphereIsStrictAndEntriesActInListOrder) {
    // On 3 voxels per axis the centre lies at s = 0 and the face centres at
    // d^2 = s^2 with s computed as the workers do; a radius of |s| puts the
    // six face voxels exactly on the surface.
    const float s0 = 2.0f * ((0.0f + 0.5f) / 3.0f) - 1.0f;
    // About 0.6667. Its square equals the d^2 of a face voxel to the last bit, so the strict
    // comparison places that voxel outside.
    const double edge = static_cast<double>(-s0);
    // Applies the entries one after another to a single 3x3x3 mask, passed by value so the
    // caller's start mask survives. The state stays empty: box and sphere do not need it, and an
    // object shape finds no target in it.
    auto run = [](std::vector<std::unique_ptr<AttributeSnapshot>> entries, std::vector<unsigned char> mask) {
        ObjectStateCopy_cls state;
        for (auto& e : entries)
            BooleanModifier_cls::ApplyVolumeMask(*e, state, mask.data(), 3, 3, 3, 0.0);
        return mask;
    };
    // Snapshots are held by unique_ptr, which an initializer list could not move from, so they are
    // pushed one at a time.
    auto list = [](auto... e) {
        std::vector<std::unique_ptr<AttributeSnapshot>> v;
        (v.push_back(std::move(e)), ...);
        return v;
    };
    const std::vector<unsigned char> ones(27, 1), zeros(27, 0);
    // Radius 0.5: only the centre (d^2 = 0) is strictly inside.
    auto centreOnly = run(list(VolumeEntry(0, 1, {}, 0.5)), ones);
    EXPECT_EQ(std::count(centreOnly.begin(), centreOnly.end(), 1), 1);
    // With x fastest the index is x + 3 * (y + 3 * z): 13 is the voxel (1, 1, 1) in the centre,
    // and 4, used below, is (1, 1, 0), the middle of a face.
    EXPECT_EQ(centreOnly[13], 1);
    // On the surface: cleared by Intersect, untouched by Difference and Add.
    const int face = 4, centre = 13;
    auto intersect = run(list(VolumeEntry(0, 1, {}, edge)), ones);
    EXPECT_EQ(intersect, centreOnly);
    auto difference = run(list(VolumeEntry(1, 1, {}, edge)), ones);
    EXPECT_EQ(difference[face], 1);
    EXPECT_EQ(difference[centre], 0);
    EXPECT_EQ(std::count(difference.begin(), difference.end(), 0), 1);
    auto add = run(list(VolumeEntry(2, 1, {}, edge)), zeros);
    EXPECT_EQ(add, centreOnly);
    // Difference then Add with the same shape gives every voxel back; an
    // Intersect after an Add clears outside its own shape again.
    EXPECT_EQ(run(list(VolumeEntry(1, 1, {}, 2), VolumeEntry(2, 1, {}, 2)), ones), ones);
    // Radius 2 covers all 27 voxels, as the corners lie at about 1.155. The first two entries
    // therefore give back a full mask, and the last one cuts it down to the centre.
    auto again =
        run(list(VolumeEntry(1, 1, {}, 2), VolumeEntry(2, 1, {}, 2), VolumeEntry(0, 1, {}, 0.5)), ones);
    EXPECT_EQ(again, centreOnly);
    // Entries off, and an object shape naming nothing, leave the mask alone.
    EXPECT_EQ(
        run(list(VolumeEntry(0, 1, {}, 0.5, false), VolumeEntry(0, 0, {0, 0, 0, 0, 0, 0}, 1, false)), ones),
        ones);
    EXPECT_EQ(run(list(VolumeEntry(0, 2, {}, 1)), ones), ones);
}

// With factor 1 a second worker appears at 2^23 = 8388608 voxels, and one voxel less stays at 1.
// In these cases the count goes no higher than nz - 1 or 6: 2^27 voxels get 6 workers on 7 slices
// but 4 on 5. The factor scales the threshold, so 1/64 brings it down to 131072.
TEST(VolumeBoolean, WorkerCountsFollowVoxelsAndSlices) {
    const struct {
        // 64 bits wide, because the last case has 2048 * 2048 * 1024 = 2^32 voxels, which would
        // wrap to 0 in 32 bits.
        int64_t voxels;
        int32_t nz;
        float factor;
        int32_t expected;
    } cases[] = {
        {8388607, 100, 1.0f, 1},
        {8388608, 3, 1.0f, 2},
        {8388608, 2, 1.0f, 1},
        {134217728, 7, 1.0f, 6},
        {134217728, 5, 1.0f, 4},
        {131072, 3, 1.0f / 64, 2},
        {131071, 3, 1.0f / 64, 1},
        {2097152, 100, 1.0f / 64, 6},
        // Beyond 2^31 voxels the count is still a count, not a wrapped product.
        {int64_t(2048) * 2048 * 1024, 1024, 1.0f, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeBooleanWorkerCount(c.voxels, c.nz, c.factor), c.expected) << c.voxels << " " << c.nz;
    EXPECT_EQ(VolumeBooleanGatherCount(8388607, 9), 1);
    // 2^25 voxels are four times 2^23 and give 4 workers; the 2^32 voxels of the next check, again
    // on 5 slices, give no more.
    EXPECT_EQ(VolumeBooleanGatherCount(33554432, 5), 4);
    EXPECT_EQ(VolumeBooleanGatherCount(int64_t(1) << 32, 5), 4);
}

// The gather leaves each voxel cleared or unchanged, over several slabs.
TEST(VolumeBoolean, GatherClearsOrKeepsEachVoxel) {
    const int32_t nx = 256, ny = 256, nz = 160; // 10,485,760 voxels: two gather workers
    const size_t n = size_t(nx) * ny * nz;
    std::vector<unsigned char> mask(n);
    std::vector<uint16_t> wide(n);
    std::vector<uint8_t> narrow(n);
    for (size_t i = 0; i < n; ++i) {
        // Clears every third voxel. A slice has 65536 voxels, which 3 does not divide, so the
        // pattern shifts from slice to slice and a slab handled at the wrong offset shows up.
        mask[i] = (i * 7919) % 3 == 0 ? 0 : 1;
        // Neighbouring voxels get different values, so data written to the wrong place is noticed
        // and not just a wrong clear. The casts wrap by design.
        wide[i] = static_cast<uint16_t>(i * 31 + 1);
        narrow[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    // The gather works in place, so it gets copies and the originals remain as the reference for
    // the comparison.
    std::vector<uint16_t> w = wide;
    std::vector<uint8_t> b = narrow;
    // Both widths are passed in one call and share the mask, so the loop below checks the two
    // buffers together.
    GatherVolumeBoolean(b.data(), w.data(), mask.data(), nx, ny, nz);
    size_t wrong = 0;
    for (size_t i = 0; i < n; ++i)
        wrong += (w[i] != (mask[i] ? wide[i] : 0)) + (b[i] != (mask[i] ? narrow[i] : 0));
    EXPECT_EQ(wrong, 0u);
}

// The volume preparation masks through the installed boolean: a primitive
// target resolved into the copy on the main thread.
TEST_F(BooleanTest, VolumePreparationMasksWithAResolvedPrimitive) {
    Primitive_cls* ball = AddPrimitive("Ball", "Sphere", 0, 0, 0);
    // Scales the unit sphere down to radius 0.5, which keeps it well inside the volume's -1 ... 1.
    ball->FindParamGroup("Scale", "")->SetInitialValues(0.5, 0.5, 0.5, 0);
    Particle_cls* owner = AddParticle("V");
    owner->AddDataProc("VolumeBoolean_cls", "B");
    auto* b = static_cast<BooleanModifier_cls*>(owner->GetDataProcAt(0));
    b->mBooleanShape.SetValue("2");
    b->mBooleanObject.SetValue("Ball");
    auto step = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    step->nx = step->ny = step->nz = 8;
    step->is16 = 0;
    step->AllocateBuffers();
    std::fill(step->data8.get(), step->data8.get() + 512, uint8_t(9));
    // In eighths the centres are odd numbers, and inside means a^2 + b^2 + c^2 <= 16. Per octant
    // (1, 1, 1) gives 3 and the three orders of (1, 1, 3) give 11, while (1, 3, 3) gives 19 and is
    // out. That makes 4 voxels in each of 8 octants, so 32.
    const struct {
        const char* what;
        int type;
        int expected;
    } cases[] = {{"intersect", 0, 32}, {"difference", 1, 512 - 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->mBooleanType.SetValue(wxString::Format("%d", c.type));
        // Each case needs its own copy: the copy records the type set just above, and Prepare
        // takes ownership of it.
        auto state = std::make_unique<ObjectStateCopy_cls>();
        owner->TakeSnapshot(*state, 0.0);
        VolumeForRender_cls r;
        r.Prepare(step.get(), nullptr, 0, 0.0, std::move(state), false, 0.0);
        ASSERT_NE(r.data8, nullptr);
        // Voxel centres (sx, sy, sz) with |s| = 1/8, 3/8, ...: inside the ball of
        // radius 0.5 are those with sx^2 + sy^2 + sz^2 <= 1/4.
        EXPECT_EQ(std::count(r.data8.get(), r.data8.get() + 512, uint8_t(9)), c.expected);
        // An active boolean has to leave its mark in the signature, or a prepared volume could not
        // be told from an unmasked one.
        EXPECT_FALSE(r.GetDataProcSignature().empty());
    }
}

// ---------------------------------------------------------------- settings

TEST_F(BooleanTest, BothFormsRoundTripThroughTheProjectText) {
    Particle_cls* p = AddParticle("P");
    BooleanModifier_cls* b = AddBoolean(*p, "Cut", 1, 2, "Some Mesh");
    b->FindParamGroup("Y Min/Max")->SetInitialValues(-2.5, 3.25, 0, 0);
    p->AddDataProc("VolumeBoolean_cls", "Mask");
    p->GetDataProcAt(0)->FindItem("BooleanShape=")->SetValue("1");
    p->GetDataProcAt(0)->FindParamGroup("Radius")->SetInitialValues(0.75, 0, 0, 0);
    // Both texts are taken before the scene is emptied: the properties serve as the reference and
    // the project text as the input for the reader.
    wxString props;
    p->WriteProperties(props);
    wxString text;
    p->WriteProject(text);
    // Deletes p and b, so the rest of the test may use only the saved texts and the objects the
    // reader creates.
    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    auto* read = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("P"));
    ASSERT_NE(read, nullptr);
    wxString readProps;
    read->WriteProperties(readProps);
    // Compares the written properties as a whole, so a setting that is lost or changed on the way
    // shows up without a check of its own.
    EXPECT_EQ(readProps, props);
    ASSERT_EQ(read->GetDataProcCount(), 1);
    EXPECT_EQ(read->GetDataProcAt(0)->GetClassName(), "VolumeBoolean_cls");
    // The target name contains a space and names no object in the scene; it still has to come back
    // unchanged.
    EXPECT_EQ(read->FindAttributeByName("Cut", 0)->FindItem("BooleanObject=")->GetValue(), "Some Mesh");
}

TEST_F(BooleanTest, EveryPageEditIsOneUndoStep) {
    Particle_cls* p = AddParticle("P");
    BooleanModifier_cls* b = AddBoolean(*p, "B", 0, 0, "None");
    BooleanModifierPanel_cls page(*b);
    // The page is filled on construction. mRange holds min and max per axis, so index 1 is X max
    // and index 5, edited below, is Z max.
    EXPECT_EQ(page.mRange[1].GetDouble(), 1.0);
    EXPECT_EQ(page.mRadius.GetDouble(), 1.0);
    // Pairs an edit of the page item with a reader on the modifier itself, so the test sees
    // whether the value really arrived there.
    struct Edit {
        const char* name;
        std::function<void()> edit;
        std::function<wxString()> read;
    };
    const Edit edits[] = {
        {"type", [&] { page.mBooleanType.SetValue("2"); }, [&] { return b->mBooleanType.GetValue(); }},
        {"shape", [&] { page.mBooleanShape.SetValue("1"); }, [&] { return b->mBooleanShape.GetValue(); }},
        {"object", [&] { page.mBooleanObject.SetValue("Q"); }, [&] { return b->mBooleanObject.GetValue(); }},
        {"z max", [&] { page.mRange[5].SetValue("4.5"); },
         [&] { return b->FindParamGroup("Z Min/Max")->EvaluateText(0, true); }},
        {"radius", [&] { page.mRadius.SetValue("0.25"); },
         [&] { return b->FindParamGroup("Radius")->EvaluateText(0, true); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const wxString before = e.read();
        // The cursor has to rise with the edit and return to this value after one Undo; together
        // the two checks prove that the edit was exactly one step.
        const int count = gUndoHistory->GetCursor();
        e.edit();
        page.ApplyPanelCopy(*p);
        EXPECT_NE(e.read(), before);
        EXPECT_GT(gUndoHistory->GetCursor(), count);
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), count);
        EXPECT_EQ(e.read(), before);
        // After the Undo the page still shows the edited value. Without this refresh the next
        // ApplyPanelCopy would write it again along with the next edit, and one Undo would no
        // longer be enough.
        page.RefreshPanelCopy();
    }
    const int count = gUndoHistory->GetCursor();
    // Sets the target on the modifier directly, without the page, and has to be undone by a single
    // step just the same.
    b->SetTargetName("Picked");
    EXPECT_EQ(b->mBooleanObject.GetValue(), "Picked");
    gUndoHistory->Undo();
    EXPECT_EQ(gUndoHistory->GetCursor(), count);
    EXPECT_EQ(b->mBooleanObject.GetValue(), "None");
}

} // namespace
