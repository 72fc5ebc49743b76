// A volume box over generated volumes, drawn by the real scene draw and read
// back: the programs and the fixed-function path, lighting from one side,
// uploads only of changed records, degenerate boxes and slice counts, a
// removed colour curve, a grid over the 3-D texture limit with and without
// enough downsizing, and volumes nested in others.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/flatsquare.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "fileio/clsprojectreader.h"
#include "glsl/clsshaderitem.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsviewstate.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clscolorcurve.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesnap.h"

namespace {

constexpr int kSize = 64;
constexpr double kHalf = glfixture::kLookDownHalf;
constexpr int kGrid = 32;

class VolumeBoxDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // A sphere blob of radius 0.4 box units, 255 at its centre falling to 0
    // at its rim, in a volume box 6 units wide whose curve is opaque red from
    // a tenth of the range on.
    VolumeBox_cls* AddBlob(const wxString& shader) {
        const std::string path = dir.Path("blob.df3");
        EXPECT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(kGrid, 0.4)));
        VolumeBox_cls* v = AddVolume(path);
        v->mShader.SetValue(shader);
        const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
        v->GetColorCurve(0)->LoadKeyTable(3, keys);
        v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
        return v;
    }
    VolumeBox_cls* AddVolume(const std::string& path) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "V");
        auto* v = static_cast<VolumeBox_cls*>(root->AppendChild(std::move(made)));
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        return v;
    }
    static void DrawScene() { glfixture::DrawSceneLookingDown(); }
    // The scene from (0, 0, 10) looking down -z over -4..4, lit by GL_LIGHT0
    // from +x.
    // `after` draws into the same frame once the scene is drawn.
    std::vector<unsigned char> Render(const std::function<void()>& after = {}) {
        GLFrameBuffer target(kSize, kSize, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        return glfixture::RenderAndRead(target, [&] {
            glfixture::LookDownZ();
            const GLfloat fromRight[4] = {1, 0, 0, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
            glPushMatrix();
            glLoadIdentity();
            glEnable(GL_LIGHT0);
            glLightfv(GL_LIGHT0, GL_POSITION, fromRight);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
            glLightfv(GL_LIGHT0, GL_SPECULAR, black);
            glPopMatrix();
            glEnable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawScene();
            if (after) after();
            glDisable(GL_DEPTH_TEST);
        });
    }
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
        const int iy = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
        return &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
    }
    static int Sum(const unsigned char* p) { return p[0] + p[1] + p[2]; }
    static bool Red(const unsigned char* p) { return p[0] > 60 && p[1] < 40 && p[2] < 40; }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(VolumeBoxDrawTest, BlobShowsRedAtTheCentreAndBackgroundAtTheBoxCorners) {
    const struct {
        const char* what;
        const char* shader;
    } cases[] = {{"Volume Basic", "1"}, {"Original", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        AddBlob(c.shader);
        const std::vector<unsigned char> px = Render();
        const unsigned char* centre = At(px, 0.05, 0.05);
        EXPECT_GT(centre[0], 120);
        EXPECT_LT(centre[1], 40);
        EXPECT_LT(centre[2], 40);
        for (double x : {-2.8, 2.8})
            for (double y : {-2.8, 2.8})
                EXPECT_EQ(Sum(At(px, x, y)), 0) << x << " " << y;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Where the curve leaves the blob's rim transparent, objects inside the box
// and behind it show through, whether the scene draws them before the box or
// they come after it.
TEST_F(VolumeBoxDrawTest, TransparentVoxelsLeaveWhatIsInsideAndBehindTheBoxVisible) {
    const struct {
        const char* what;
        const char* shader;
    } cases[] = {{"Volume Basic", "1"}, {"Phong", "2"}, {"Original", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        AddBlob(c.shader);
        // The blob alone, for its middle below: lit from the side, the
        // shaded blob is dark where it faces the viewer.
        const std::vector<unsigned char> alone = Render();
        const std::vector<int> middle(At(alone, 0.05, 0.05), At(alone, 0.05, 0.05) + 3);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        // The box spans -3..3 on every axis; its corners hold empty voxels.
        const struct {
            const char* name;
            float r, g, b;
            double x, y, z;
        } squares[] = {{"Inside", 0, 1, 0, 2.4, 2.4, 0}, {"Behind", 0, 0, 1, -2.4, -2.4, -6}};
        for (const auto& q : squares) {
            auto* square =
                root->AppendChild(std::make_unique<testutil::FlatSquare>(root, q.name, q.r, q.g, q.b));
            square->FindParamGroup("Position", "")->SetInitialValues(q.x, q.y, q.z, 0);
            square->FindParamGroup("Scale", "")->SetInitialValues(0.3, 0.3, 0.3, 0);
        }
        // A square behind the box drawn after the whole scene.
        const std::vector<unsigned char> px = Render([] {
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(1, 1, 0);
            glBegin(GL_QUADS);
            glVertex3f(-2.7f, 2.1f, -6);
            glVertex3f(-2.1f, 2.1f, -6);
            glVertex3f(-2.1f, 2.7f, -6);
            glVertex3f(-2.7f, 2.7f, -6);
            glEnd();
            glPopAttrib();
        });
        const unsigned char* inside = At(px, 2.4, 2.4);
        EXPECT_GT(inside[1], 240);
        EXPECT_LT(inside[0] + inside[2], 20);
        const unsigned char* behind = At(px, -2.4, -2.4);
        EXPECT_GT(behind[2], 240);
        EXPECT_LT(behind[0] + behind[1], 20);
        const unsigned char* later = At(px, -2.4, 2.4);
        EXPECT_GT(later[0], 240);
        EXPECT_GT(later[1], 240);
        // The blob itself still covers the middle, as it does alone.
        EXPECT_GT(middle[0], 40);
        EXPECT_LT(middle[1] + middle[2], 20);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(At(px, 0.05, 0.05)[k], middle[k], 4) << "channel " << k;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(VolumeBoxDrawTest, PhongIsBrighterOnTheLitSide) {
    AddBlob("2");
    const std::vector<unsigned char> px = Render();
    EXPECT_GT(At(px, 1.2, 0.05)[0], At(px, -1.2, 0.05)[0] + 20);
}

// A still frame uploads nothing; a changed record is uploaded once.
TEST_F(VolumeBoxDrawTest, StillFramesUploadNoTexture) {
    VolumeBox_cls* v = AddBlob("1");
    Render();
    const int64_t first = VolumeBox_cls::TextureUploadCount();
    Render();
    Render();
    EXPECT_EQ(VolumeBox_cls::TextureUploadCount(), first);
    v->ReloadSequence();
    Render();
    EXPECT_EQ(VolumeBox_cls::TextureUploadCount(), first + 1);
}

TEST_F(VolumeBoxDrawTest, DegenerateBoxesAndSliceCountsDrawWithoutErrors) {
    const struct {
        const char* what;
        double sx;
        const char* quality;
        bool shows;
    } cases[] = {
        {"scale 0 on x: the guide only", 0.0, "128", false},
        {"scale 0 from a project and 0 slices", 0.0, "0", false},
        {"0 slices are one slice", 3.0, "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddBlob("1");
        v->FindParamGroup("Scale", "")->SetInitialValues(c.sx, 3, 3, 0);
        v->mQuality.SetValue(c.quality);
        const std::vector<unsigned char> px = Render();
        if (c.shows) {
            EXPECT_GT(At(px, 0.05, 0.05)[0], 0);
        } else {
            EXPECT_EQ(Sum(At(px, 0.05, 0.05)), 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The material page can delete the last colour curve: a grey ramp stands in.
TEST_F(VolumeBoxDrawTest, WithoutAColourCurveAGreyRampIsBound) {
    for (const char* shader : {"1", "0"}) {
        SCOPED_TRACE(shader);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddBlob(shader);
        v->mAttributes.erase(v->mAttributes.begin() + 1);
        ASSERT_EQ(v->GetColorCurve(0), nullptr);
        const std::vector<unsigned char> px = Render();
        const unsigned char* centre = At(px, 0.05, 0.05);
        EXPECT_GT(centre[0], 40);
        EXPECT_NEAR(centre[0], centre[1], 8);
        EXPECT_NEAR(centre[1], centre[2], 8);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A curve over half the value range: a voxel of 200 lies past its end, where
// the curve stays red, or with "RepeatCC=" at 0.57 of it again, half green.
TEST_F(VolumeBoxDrawTest, RepeatedColourCurveStartsAgainPastItsRange) {
    const std::string path = dir.Path("even.df3");
    ASSERT_TRUE(
        testutil::WriteFile(path, testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [](int64_t) { return 200; })));
    const struct {
        const char* repeat;
        bool green;
    } cases[] = {{"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddVolume(path);
        v->mShader.SetValue("1");
        v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
        // Green at 0 to red at 1, opaque.
        const double keys[10] = {0, 0, 1, 0, 1, 1, 1, 0, 0, 1};
        ColorCurve_cls* curve = v->GetColorCurve(0);
        curve->LoadKeyTable(2, keys);
        curve->GetRangeGroup()->SetInitialValues(0, 0.5, 0, 0);
        v->mRepeatCC.SetValue(c.repeat);
        const std::vector<unsigned char> px = Render();
        const unsigned char* centre = At(px, 0.05, 0.05);
        EXPECT_GT(centre[0], 60);
        if (c.green) {
            EXPECT_GT(centre[1], 40);
            EXPECT_GT(centre[1] * 3, centre[0]);
        } else {
            EXPECT_LT(centre[1], 15);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A sequence of two steps, dark then bright: step 1 after step 0 shows its
// own voxels, so the record prepared again is uploaded again.
TEST_F(VolumeBoxDrawTest, NextStepOfASequenceShowsItsOwnVoxels) {
    ASSERT_TRUE(testutil::WriteFile(dir.Path("step_0000.df3"),
                                    testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [](int64_t) { return 0; })));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("step_0001.df3"),
                                    testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [](int64_t) { return 255; })));
    VolumeBox_cls* v = AddVolume(dir.Path("step_0000.df3"));
    v->mDataSequence.SetValue("1");
    v->mShader.SetValue("1");
    v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
    const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    v->GetColorCurve(0)->LoadKeyTable(3, keys);
    const struct {
        const char* frame;
        bool red;
    } steps[] = {{"0", false}, {"1", true}, {"0", false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frame);
        gTimeCtrl->mFrameCurrent.SetValue(s.frame);
        const std::vector<unsigned char> px = Render();
        const unsigned char* centre = At(px, 0.05, 0.05);
        if (s.red)
            EXPECT_GT(centre[0], 120);
        else
            EXPECT_LT(Sum(centre), 30);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The driver keeps a volume's texture beside its voxels: the texture is
// charged like them ("Original" also its coloured one). A step with room
// for its voxels but not for them and its texture beside what is held is
// not read: nothing of it is held, the volume is not drawn, and one record
// tells it; with room it is drawn.
TEST_F(VolumeBoxDrawTest, TexturesAreChargedAndOneWithoutRoomIsNotDrawnAndToldOnce) {
    constexpr int64_t kVoxels = int64_t(kGrid) * kGrid * kGrid;
    const struct {
        const char* what;
        const char* shader;
        int64_t held; // the step, its texture and what the shader adds
    } cases[] = {{"Volume Basic", "1", 2 * kVoxels}, {"Original", "0", 6 * kVoxels}};
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        const int64_t before = MemoryAccount::HeldBytes();
        AddBlob(c.shader);
        EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, c.held);

        // Room for the step, not for its texture.
        gSceneObjCtrl->mRoot.DeleteChildren();
        ASSERT_EQ(MemoryAccount::HeldBytes(), before);
        MemoryAccount::SetLimitForTesting(before + kVoxels + kVoxels / 2);
        MemoryAccount::ResetPeak();
        AddBlob(c.shader);
        testutil::LogCapture log;
        EXPECT_EQ(Sum(At(Render(), 0.05, 0.05)), 0);
        EXPECT_EQ(Sum(At(Render(), 0.05, 0.05)), 0);
        EXPECT_EQ(log.Count("texture"), 1);
        EXPECT_EQ(log.Count("\"V\": step 0 ("), 1);
        EXPECT_EQ(log.Count(") with its 3-D texture needs "), 1);
        EXPECT_EQ(log.Count("Read Start"), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes(), before) << "something of the step is held";
        EXPECT_LE(MemoryAccount::PeakBytes(), before + kVoxels + kVoxels / 2);
        MemoryAccount::SetLimitForTesting(-1);
        EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(VolumeBoxDrawTest, GridOverTheTextureLimitIsToldOnceAndNotDrawn) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    const std::string path = dir.Path("long.df3");
    ASSERT_TRUE(
        testutil::WriteFile(path, testutil::Df3Bytes(limit + 1, 2, 2, 1, [](int64_t) { return 200; })));
    VolumeBox_cls* v = AddVolume(path);
    v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
    testutil::LogCapture log;
    const std::vector<unsigned char> px = Render();
    Render();
    EXPECT_EQ(log.Count("3-D texture limit"), 1);
    // The kind is offered on the data-processor page, under its menu name.
    EXPECT_TRUE(log.Contains("\"Volume Downsize\"")) << log.messages.front();
    EXPECT_TRUE(log.Contains("\"Add Processor\"")) << log.messages.front();
    EXPECT_EQ(Sum(At(px, 0.05, 0.05)), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A grid twice the limit and a little more, downsized by a user who first
// draws it as it is: divisors that are not enough leave it over the limit,
// which one record tells with the size reached; enough divisors draw it.
// Nothing reaches GL that it refuses, so no error is logged.
TEST_F(VolumeBoxDrawTest, DownsizingThatIsNotEnoughIsToldWithTheSizeReached) {
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    ASSERT_GT(limit, 0);
    const int wide = 2 * limit + 4;
    const std::string path = dir.Path("wide.df3");
    ASSERT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(wide, 24, 24, 1, [](int64_t) { return 200; })));
    VolumeBox_cls* v = AddVolume(path);
    v->mShader.SetValue("1");
    const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    v->GetColorCurve(0)->LoadKeyTable(3, keys);
    v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
    testutil::LogCapture log;
    Render();
    ASSERT_EQ(log.Count("3-D texture limit"), 1);
    v->AddDataProc("VolumeDownsize_cls", "VolumeDownsize");
    Attribute_cls* downsize = v->FindDataProcByName("VolumeDownsize");
    ASSERT_NE(downsize, nullptr);
    const struct {
        const char* what;
        const char* divisorX;
        int nx;
        bool drawn;
    } cases[] = {
        {"the default divisors leave it over the limit", "2", limit + 2, false},
        {"the same again tells nothing more", "2", limit + 2, false},
        {"a divisor of 4 brings it under", "4", limit / 2 + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        downsize->FindItem("DownsizeX=")->SetValue(c.divisorX);
        const std::vector<unsigned char> px = Render();
        Render();
        ASSERT_EQ(v->GetCurrentRecord().nx, c.nx);
        const std::string reached = wxString::Format("%d x 12 x 12", c.nx).utf8_string();
        const std::string limitText = wxString::Format("limit of %d", limit).utf8_string();
        if (c.drawn) {
            EXPECT_FALSE(log.Contains(reached));
            EXPECT_TRUE(Red(At(px, 0.05, 0.05)));
        } else {
            EXPECT_EQ(log.Count(reached), 1) << "the size reached";
            EXPECT_EQ(log.Count(limitText), 2) << "the first size and the size reached";
            EXPECT_EQ(Sum(At(px, 0.05, 0.05)), 0);
        }
        EXPECT_FALSE(log.Contains("INVALID_VALUE"));
        EXPECT_FALSE(log.Contains("error ="));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(log.Count("3-D texture limit"), 2);
}

// Every pixel over the box (which spans -3 ... 3) is the background.
bool ShowsNothing(const std::vector<unsigned char>& px) {
    for (double x = -2.5; x <= 2.5; x += 0.25)
        for (double y = -2.5; y <= 2.5; y += 0.25) {
            const int ix = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
            const int iy = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
            const unsigned char* p = &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
            if (p[0] + p[1] + p[2] != 0) return false;
        }
    return true;
}

// A step refused for memory shows nothing, whatever the reason: larger than
// the whole limit, or than the room the limit leaves beside what is held.
// Both give the same empty view (no placeholder pattern in the data's place)
// with either kind of drawing, hold nothing of the step, and give one record
// of the same kind: the object, the step and its file, the megabytes it
// needs, the limit or the room left, that it is not shown, and what to
// raise. With the limit lifted the step is read and drawn.
TEST_F(VolumeBoxDrawTest, AStepOverTheLimitAndOneOverTheRoomLeftShowNothingWithTheSameKindOfRecord) {
    constexpr int kSide = 128;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide; // 2 MB
    const std::string path = dir.Path("large.df3");
    ASSERT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(kSide, 0.4)));
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    const struct {
        const char* what;
        bool wholeLimit;
        const char* limitText;
        const char* tail;
    } reasons[] = {
        {"larger than the whole limit", true,
         "more than the memory limit of 1 MB (preference \"MemoryLimitMB=\")",
         "; it is not shown: raise \"Memory Limit(MB)\" on the Performance page of the Preference window"},
        {"larger than the room left", false, "more than the 1 MB left of the memory limit of ",
         "; it is not shown until there is room: raise \"Memory Limit(MB)\" on the Performance page of the "
         "Preference window, or hide or delete other data objects"},
    };
    const std::string told = "\"V\": step 0 (" + path + ", 128 x 128 x 128 voxels, 8-bit) needs 2 MB, ";
    for (const char* shader : {"1", "0"})
        for (const auto& r : reasons) {
            SCOPED_TRACE(std::string(r.what) + ", shader " + shader);
            gSceneObjCtrl->mRoot.DeleteChildren();
            MemoryAccount::SetLimitForTesting(-1);
            // Memory held by something else: the room left is half the step.
            MemoryAccount::Charge other;
            if (!r.wholeLimit) other.AddAnyway(kStep);
            const int64_t before = MemoryAccount::HeldBytes();
            MemoryAccount::SetLimitForTesting(r.wholeLimit ? kStep - 1 : before + kStep / 2);
            VolumeBox_cls* v = AddBlob(shader);
            v->mPath.SetValue(path);
            testutil::LogCapture log;
            EXPECT_TRUE(ShowsNothing(Render()));
            EXPECT_TRUE(ShowsNothing(Render()));
            EXPECT_EQ(MemoryAccount::HeldBytes(), before) << "something of the step is held";
            wxLog::FlushActive();
            EXPECT_EQ(log.Count(told + r.limitText), 1) << (log.messages.empty() ? "" : log.messages.front());
            EXPECT_EQ(log.Count(r.tail), 1);
            EXPECT_EQ(log.Count("memory limit"), 1);
            EXPECT_EQ(log.Count("default data"), 0);
            EXPECT_EQ(log.Count("Read Start"), 0);
            MemoryAccount::SetLimitForTesting(-1);
            other.Reset();
            EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

// A volume on screen whose frame grows (its downsizing taken away) while
// the account has no room for the larger texture: the step cannot be shown,
// and nothing of it is kept. The next draws read nothing and tell nothing
// more while showing it would not fit; with room it is read and drawn.
TEST_F(VolumeBoxDrawTest, AShownStepWhoseTextureFindsNoRoomGivesItsVoxelsBack) {
    constexpr int kSide = 64;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide;
    const std::string path = dir.Path("blob64.df3");
    ASSERT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(kSide, 0.4)));
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    const int64_t before = MemoryAccount::HeldBytes();
    VolumeBox_cls* v = AddBlob("1");
    v->mPath.SetValue(path);
    v->AddDataProc("VolumeDownsize_cls", "VolumeDownsize");
    Attribute_cls* downsize = v->FindDataProcByName("VolumeDownsize");
    ASSERT_NE(downsize, nullptr);
    EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
    // The step, its halved frame and that frame's texture.
    ASSERT_EQ(MemoryAccount::HeldBytes() - before, kStep + 2 * (kStep / 8));
    // Memory held by something else, and little room left beside it.
    MemoryAccount::Charge other;
    other.AddAnyway(16 * kStep);
    MemoryAccount::SetLimitForTesting(MemoryAccount::HeldBytes() + kStep / 16);

    testutil::LogCapture log;
    for (const char* key : {"DownsizeX=", "DownsizeY=", "DownsizeZ="})
        downsize->FindItem(key)->SetValue("1");
    const struct {
        const char* what;
        const char* told; // what the log has told once by then
    } draws[] = {
        {"the whole grid's texture finds no room",
         "\"V\": its 3-D texture needs 1 MB, more than the 0 MB left"},
        {"the step is not read again", ") with its 3-D texture needs 1 MB, more than the 0 MB left"},
        {"nor told again", ") with its 3-D texture needs 1 MB, more than the 0 MB left"},
    };
    for (const auto& d : draws) {
        SCOPED_TRACE(d.what);
        EXPECT_TRUE(ShowsNothing(Render()));
        EXPECT_EQ(MemoryAccount::HeldBytes(), before + other.Bytes()) << "something of the step is held";
        ASSERT_NE(v->GetCurrentSnap(), nullptr);
        EXPECT_EQ(v->GetCurrentSnap()->data8, nullptr);
        wxLog::FlushActive();
        EXPECT_EQ(log.Count(d.told), 1) << (log.messages.empty() ? "" : log.messages.back());
    }
    EXPECT_EQ(log.Count("memory limit of"), 2);
    EXPECT_EQ(log.Count("Read Start"), 0);
    MemoryAccount::SetLimitForTesting(-1);
    other.Reset();
    EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
    EXPECT_EQ(v->GetCurrentRecord().nx, kSide);
    EXPECT_EQ(log.Count("Read Start"), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// "Texture Limit(MB)" bounds the 3-D texture a step is drawn with. A step
// whose texture passes it is refused when it is described, before any of
// its voxels is read: nothing of it is held, the view shows nothing and one
// record names the step, its file, the texture's size and the limit.
// Downsized far enough, the same step is read and drawn; without the
// downsizing it is refused again and what was read goes. Voxels an
// isosurface builds from are read whatever their texture would take, but
// the texture itself is still not made.
TEST_F(VolumeBoxDrawTest, AStepWhoseTextureCannotFitIsRefusedBeforeItIsRead) {
    constexpr int kSide = 128; // 2 MB of texture
    const std::string path = dir.Path("large.df3");
    ASSERT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(kSide, 0.4)));
    struct TextureLimitScope {
        ~TextureLimitScope() { gPreference->mMemoryLimitTexMB.SetValue("512"); }
    } scope;
    gPreference->mMemoryLimitTexMB.SetValue("1");
    const int64_t before = MemoryAccount::HeldBytes();
    VolumeBox_cls* v = AddBlob("1");
    v->mPath.SetValue(path);
    const std::string step =
        "\"V\": step 0 (" + path +
        ", 128 x 128 x 128 voxels, 8-bit) needs a 3-D texture of 2 MB "
        "(128 x 128 x 128 voxels, 8-bit), more than the texture limit of 1 MB (preference "
        "\"MemoryLimitTexMB=\"); it is not read and not shown: raise \"Texture Limit(MB)\" on "
        "the Performance page of the Preference window, or add a \"Volume Downsize\" "
        "processor";
    testutil::LogCapture log;
    EXPECT_TRUE(ShowsNothing(Render()));
    EXPECT_TRUE(ShowsNothing(Render()));
    ASSERT_NE(v->GetCurrentSnap(), nullptr);
    EXPECT_EQ(v->GetCurrentSnap()->data8, nullptr);
    EXPECT_EQ(MemoryAccount::HeldBytes(), before) << "something of the step is held";
    EXPECT_EQ(log.Count("Read Start"), 0);
    EXPECT_EQ(log.Count(step), 1) << (log.messages.empty() ? "" : log.messages.front());

    // Halved on every axis the texture takes 256 KB: drawn.
    v->AddDataProc("VolumeDownsize_cls", "VolumeDownsize");
    Attribute_cls* downsize = v->FindDataProcByName("VolumeDownsize");
    ASSERT_NE(downsize, nullptr);
    for (const char* key : {"DownsizeX=", "DownsizeY=", "DownsizeZ="})
        downsize->FindItem(key)->SetValue("2");
    EXPECT_TRUE(Red(At(Render(), 0.05, 0.05)));
    EXPECT_EQ(v->GetCurrentRecord().nx, kSide / 2);
    EXPECT_EQ(log.Count("Read Start"), 1);

    // Divisors of 1 give the whole grid again: refused, and the voxels go.
    for (const char* key : {"DownsizeX=", "DownsizeY=", "DownsizeZ="})
        downsize->FindItem(key)->SetValue("1");
    EXPECT_TRUE(ShowsNothing(Render()));
    EXPECT_EQ(v->GetCurrentSnap()->data8, nullptr);
    EXPECT_EQ(log.Count("needs a 3-D texture of 2 MB"), 2);
    EXPECT_TRUE(log.Contains("or raise the divisors of its \"Volume Downsize\" processor"));
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);

    // An isosurface builds from the voxels: they are read, the texture is not made.
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* iso = static_cast<Isosurface_cls*>(
        root->AppendChild(SceneObjFactory::Create("Isosurface_cls", root, "ANY", "Iso")));
    ASSERT_NE(iso, nullptr);
    iso->mVolumeLink.SetValue("V");
    iso->mVisible.SetValue("1");
    Render();
    Render();
    EXPECT_NE(v->GetCurrentSnap()->data8, nullptr);
    EXPECT_EQ(log.Count("\"V\": the frame of " + path + " needs a 3-D texture of 2 MB"), 1);
    EXPECT_EQ(log.Count("; it is not shown: raise \"Texture Limit(MB)\""), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gSceneObjCtrl->mRoot.DeleteChildren();
}

} // namespace

namespace {

class VolumeNestTest : public VolumeBoxDrawTest {
protected:
    VolumeBox_cls* AddNamed(const wxString& name, int n) {
        const std::string path = dir.Path(std::string(name.utf8_str()) + ".df3");
        EXPECT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(n, n, n, 1, [](int64_t) { return 100; })));
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* v = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        return v;
    }
    static void Nest(VolumeBox_cls& outer, const wxString& inner) {
        outer.AddModifier("NestedVolume_cls", "NestedVolume");
        Attribute_cls* link = outer.FindAttributeByName("NestedVolume", 0);
        ASSERT_NE(link, nullptr);
        link->FindItem("Target=")->SetValue(inner);
    }
    static Attribute_cls* Nest(VolumeBox_cls& outer, const wxString& inner, const char* size,
                               const char* type) {
        Attribute_cls* link = AddEntry(outer, "NestedVolume_cls", "NestedVolume");
        if (!link) return nullptr;
        link->FindItem("Target=")->SetValue(inner);
        link->FindItem("NestSize=")->SetValue(size);
        link->FindItem("NestType=")->SetValue(type);
        return link;
    }
    static Attribute_cls* AddEntry(VolumeBox_cls& v, const char* className, const char* name) {
        v.AddModifier(className, name);
        return v.FindAttributeByName(name, 0);
    }
    // An 8^3 volume box whose voxels value(x, y, z) gives.
    VolumeBox_cls* AddTarget(const wxString& name, const std::function<int(int, int, int)>& value) {
        const std::string path = dir.Path(std::string(name.utf8_str()) + ".df3");
        EXPECT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(8, 8, 8, 1, [&](int64_t i) {
                                            return value(static_cast<int>(i % 8), static_cast<int>(i / 8 % 8),
                                                         static_cast<int>(i / 64));
                                        })));
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* v = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        return v;
    }
    // A volume of 200 throughout, 6 units wide, cut by trimming to a slab of
    // a tenth of its depth through its middle; its curve makes 200 opaque
    // red and 255 opaque blue.
    VolumeBox_cls* AddSlabHost(const wxString& shader) {
        const std::string path = dir.Path("host.df3");
        EXPECT_TRUE(testutil::WriteFile(
            path, testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [](int64_t) { return 200; })));
        VolumeBox_cls* v = AddVolume(path);
        v->mShader.SetValue(shader);
        const double keys[25] = {0, 0, 0,   0, 0, 0.1, 1, 0, 0, 1, 0.85, 1, 0,
                                 0, 1, 0.9, 0, 0, 1,   1, 1, 0, 0, 1,    1};
        v->GetColorCurve(0)->LoadKeyTable(5, keys);
        v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
        Attribute_cls* trim = AddEntry(*v, "Trimming_cls", "Trimming");
        EXPECT_NE(trim, nullptr);
        if (trim) trim->FindParamGroup("Z Min/Max")->SetInitialValues(0.45, 0.55, 0, 0);
        return v;
    }
    // Self-shadowing dims the colours where the light crosses the volume.
    static bool Blue(const unsigned char* p) { return p[2] > 40 && p[0] + p[1] < 20; }
    static bool HostRed(const unsigned char* p) { return p[0] > 40 && p[1] + p[2] < 20; }
    static int RedCount(const std::vector<unsigned char>& px) {
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (px[i] > 60) ++n;
        return n;
    }
    static GLint Bound3D(int unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &name);
        glActiveTexture(GL_TEXTURE0);
        return name;
    }
};

TEST_F(VolumeNestTest, ThreeLevelsBindUnitsOneToThree) {
    VolumeBox_cls* a = AddNamed("A", 8);
    VolumeBox_cls* b = AddNamed("B", 6);
    VolumeBox_cls* c = AddNamed("C", 4);
    Nest(*a, "B");
    Nest(*b, "C");
    Render();
    ASSERT_EQ(a->GetNestedVolumes(), std::vector<VolumeBox_cls*>{b});
    EXPECT_EQ(b->GetCurrentRecord().nx, 6) << "the inner volumes are prepared through the outer one";
    EXPECT_EQ(c->GetCurrentRecord().nx, 4);
    float sizes[3] = {0, 0, 0}, rims[3] = {0, 0, 0};
    ASSERT_TRUE(a->BindVolumeTextures(a->GetSurfaceMaterial(), sizes, rims));
    VolumeBox_cls* levels[3] = {a, b, c};
    for (int unit = 1; unit <= 3; ++unit) {
        SCOPED_TRACE(unit);
        EXPECT_NE(levels[unit - 1]->GetCurrentRecord().textureName, 0u);
        EXPECT_EQ(Bound3D(unit), static_cast<GLint>(levels[unit - 1]->GetCurrentRecord().textureName));
    }
    EXPECT_EQ(sizes[0], 0.5f);
    EXPECT_EQ(sizes[1], 0.5f);
    EXPECT_EQ(sizes[2], 0.0f);
    EXPECT_EQ(rims[0], 0.01f);
    glActiveTexture(GL_TEXTURE0);
    for (int unit = 0; unit <= 4; ++unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glDisable(GL_TEXTURE_3D);
        glDisable(GL_TEXTURE_1D);
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the programs draw inside a host of one value (opaque red through the
// curve below) cut to a thin slab through its middle and seen face on: a
// nested target whose left half (x below its middle) holds 255, blue through
// the curve, and whose right half is empty shows blue where its left half
// lies and leaves a hole where its right half lies; outside its shape the
// host stays red. Size 0.5 puts the nested box at -1.5 ... 1.5 of the host's
// -3 ... 3; the sphere is the ball inscribed in it.
TEST_F(VolumeNestTest, NestedTargetShowsItsVoxelsInsideItsShapeInEveryProgram) {
    const struct {
        const char* what;
        const char* shader;
        bool selfShadow;
        bool shadowPass;
    } programs[] = {
        {"Volume Basic", "1", false, false},
        {"Volume Phong", "2", false, false},
        {"Volume Phong with self-shadowing", "2", true, false},
        {"Volume Scatter", "3", false, false},
        {"Volume Scatter with self-shadowing", "3", true, false},
        {"Original", "0", false, false},
        {"the shadow-map pass", "1", false, true},
    };
    const struct {
        const char* what;
        const char* type;
        bool box;
    } shapes[] = {{"Box", "0", true}, {"Sphere", "1", false}};
    for (const auto& program : programs)
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(program.what) + ", " + shape.what);
            gSceneObjCtrl->mRoot.DeleteChildren();
            VolumeBox_cls* host = AddSlabHost(program.shader);
            host->mSelfShadow.SetValue(program.selfShadow ? "1" : "0");
            AddTarget("T", [](int x, int, int) { return x < 4 ? 255 : 0; });
            Attribute_cls* link = Nest(*host, "T", "0.5", shape.type);
            ASSERT_NE(link, nullptr);
            gShadowMapCtrl->rendering = program.shadowPass ? 1 : 0;
            testutil::LogCapture log;
            const std::vector<unsigned char> px = Render();
            gShadowMapCtrl->rendering = 0;
            EXPECT_FALSE(log.Contains("error")) << "a program did not build";
            EXPECT_TRUE(Blue(At(px, -0.7, 0.05)));
            EXPECT_EQ(Sum(At(px, 0.7, 0.05)), 0) << "the empty half is a hole";
            for (const auto& outside : {std::make_pair(2.2, 0.05), std::make_pair(-0.05, -2.2)})
                EXPECT_TRUE(HostRed(At(px, outside.first, outside.second)))
                    << outside.first << " " << outside.second;
            // Corners of the nested box lie outside its ball.
            if (shape.box) {
                EXPECT_TRUE(Blue(At(px, -1.25, 1.25)));
                EXPECT_EQ(Sum(At(px, 1.25, -1.25)), 0);
            } else {
                EXPECT_TRUE(HostRed(At(px, -1.25, 1.25)));
                EXPECT_TRUE(HostRed(At(px, 1.25, -1.25)));
            }
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

// An all-zero target nested at size 0.9 covers the whole blob, whose radius
// is 0.4 of the box (its voxels, read between grid points, reach a little
// further): the blob is gone. With the entry switched off, or its
// target hidden, every program draws exactly what it draws without the
// entry; "Original" among them, which lost the whole host to the nested
// texture before.
TEST_F(VolumeNestTest, EmptyTargetCutsTheBlobAndAnUnusedEntryChangesNothing) {
    const struct {
        const char* what;
        const char* shader;
    } programs[] = {{"Volume Basic", "1"}, {"Volume Phong", "2"}, {"Volume Scatter", "3"}, {"Original", "0"}};
    for (const auto& program : programs)
        for (const char* type : {"0", "1"}) {
            SCOPED_TRACE(std::string(program.what) + ", type " + type);
            gSceneObjCtrl->mRoot.DeleteChildren();
            VolumeBox_cls* host = AddBlob(program.shader);
            const std::vector<unsigned char> alone = Render();
            const int redAlone = RedCount(alone);
            EXPECT_GT(redAlone, 300);
            VolumeBox_cls* target = AddTarget("T", [](int, int, int) { return 0; });
            Attribute_cls* link = Nest(*host, "T", "0.9", type);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(RedCount(Render()), 0);
            link->FindItem("Validity=")->SetValue("0");
            EXPECT_EQ(Render(), alone) << "the entry is off";
            link->FindItem("Validity=")->SetValue("1");
            target->mVisible.SetValue("0");
            EXPECT_EQ(Render(), alone) << "the target is hidden";
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
}

// A host in spherical coordinates (the shell between radii 0.5 and 1 of its
// half width, 1.5 ... 3 units) with a Sphere nest: the nest takes the inner
// half of the shell's radial range, 1.5 ... 2.25 units, and reads its target
// with the radius along the target's x: its left half (blue) fills 1.5 ...
// 1.875, its empty right half 1.875 ... 2.25, on every side. In the box's own
// space a sphere of size 0.5 would end at 1.5 instead, and read as the grid
// lies it would be a slab over the box's left half. "Original" puts the nest
// where the other programs do and keeps its host's voxels unmapped, so the
// host also fills the shell's hollow centre there.
TEST_F(VolumeNestTest, SphereNestInSphericalCoordinatesFollowsTheRadius) {
    const struct {
        const char* what;
        const char* shader;
        bool hostInTheCentre;
    } programs[] = {{"Volume Basic", "1", false}, {"Original", "0", true}};
    for (const auto& program : programs) {
        SCOPED_TRACE(program.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* host = AddSlabHost(program.shader);
        Attribute_cls* coord = AddEntry(*host, "VolumeCoord_cls", "VolumeCoordinate");
        ASSERT_NE(coord, nullptr);
        coord->FindItem("CoordType=")->SetValue("0");
        coord->FindParamGroup("R Min/Max")->SetInitialValues(0.5, 1.0, 0, 0);
        AddTarget("T", [](int x, int, int) { return x < 4 ? 255 : 0; });
        ASSERT_NE(Nest(*host, "T", "0.5", "1"), nullptr);
        ASSERT_EQ(host->GetNestedVolumeMode(), VolumeBox_cls::kNestSpherical);
        testutil::LogCapture log;
        const std::vector<unsigned char> px = Render();
        EXPECT_FALSE(log.Contains("error"));
        const struct {
            double r;
            const char* expect;
        } probes[] = {{1.0, "the shell's centre"},
                      {1.65, "blue"},
                      {2.05, "nothing: the empty half"},
                      {2.6, "red: the host outside the nest"}};
        for (const auto& p : probes)
            for (const auto& dir :
                 {std::make_pair(1.0, 0.0), std::make_pair(0.0, -1.0), std::make_pair(-1.0, 0.0)}) {
                SCOPED_TRACE(std::string(p.expect) + " at " + std::to_string(p.r) + " towards " +
                             std::to_string(dir.first) + " " + std::to_string(dir.second));
                const unsigned char* at = At(px, p.r * dir.first + 0.05, p.r * dir.second + 0.05);
                if (p.expect[0] == 'b') {
                    EXPECT_TRUE(Blue(at));
                } else if (p.expect[0] == 'r' || (p.expect[0] == 't' && program.hostInTheCentre)) {
                    EXPECT_TRUE(Red(at));
                } else {
                    EXPECT_EQ(Sum(at), 0);
                }
            }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The scene draws volume boxes far to near, so a nested target can come
// before its host: placed behind it, or at its place and created first. Its
// own slot draws nothing but must still prepare it: nested from the start
// its voxels show inside the host at once; shown on its own first (so that
// it holds data) and nested then, a new path shows the new file and during
// playback each frame shows its own step. The target's left half (blue) or
// right half is filled; the other half is a hole.
TEST_F(VolumeNestTest, TargetDrawnBeforeItsHostShowsItsVoxelsInsideTheHost) {
    const auto left = [](int x, int, int) { return x < 4 ? 255 : 0; };
    const auto right = [](int x, int, int) { return x < 4 ? 0 : 255; };
    const auto write = [this](const std::string& file, const std::function<int(int, int, int)>& value) {
        const std::string path = dir.Path(file);
        EXPECT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(8, 8, 8, 1, [&](int64_t i) {
                                            return value(static_cast<int>(i % 8), static_cast<int>(i / 8 % 8),
                                                         static_cast<int>(i / 64));
                                        })));
        return path;
    };
    enum class Then { Nothing, NewPath, Play };
    const struct {
        const char* what;
        bool createdFirst;
        double targetZ;
        bool shownAloneFirst;
        Then then;
    } cases[] = {
        {"behind its host, nested from the start", false, -2.0, false, Then::Nothing},
        {"at its host's place, created first, nested from the start", true, 0.0, false, Then::Nothing},
        {"behind its host, its path changed while nested", false, -2.0, true, Then::NewPath},
        {"at its host's place, created first, its path changed while nested", true, 0.0, true, Then::NewPath},
        {"behind its host, a two-step series played over two frames", false, -2.0, true, Then::Play},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        const std::string first = write("first.df3", left);
        const std::string second = write("second.df3", right);
        const std::string series = write("series_0000.df3", left);
        write("series_0001.df3", right);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        const auto addTarget = [&] {
            auto* t = static_cast<VolumeBox_cls*>(
                root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "T")));
            t->mPath.SetValue(c.then == Then::Play ? series : first);
            t->mDataSequence.SetValue(c.then == Then::Play ? "1" : "0");
            t->FindParamGroup("Position", "")->SetInitialValues(0, 0, c.targetZ, 0);
            return t;
        };
        VolumeBox_cls* target = c.createdFirst ? addTarget() : nullptr;
        VolumeBox_cls* host = AddSlabHost("1");
        if (!target) target = addTarget();
        Attribute_cls* link = Nest(*host, "T", "0.5", "0");
        ASSERT_NE(link, nullptr);
        if (c.shownAloneFirst) {
            link->FindItem("Validity=")->SetValue("0");
            Render();
            link->FindItem("Validity=")->SetValue("1");
        }
        // Which half of the target shows blue, and which is a hole.
        const auto shows = [&](bool leftFilled, const char* when) {
            SCOPED_TRACE(when);
            const std::vector<unsigned char> px = Render();
            EXPECT_TRUE(Blue(At(px, leftFilled ? -0.7 : 0.7, 0.05)));
            EXPECT_EQ(Sum(At(px, leftFilled ? 0.7 : -0.7, 0.05)), 0);
            EXPECT_TRUE(HostRed(At(px, 2.2, 0.05))) << "the host outside the nest";
        };
        shows(true, "the first draw");
        if (c.then == Then::NewPath) {
            target->mPath.SetValue(second);
            shows(false, "after the path changed");
        } else if (c.then == Then::Play) {
            gTimeCtrl->mPlayDirection = 1;
            // Twice round: the second time both steps are loaded and the next
            // frame is prepared in the background.
            for (int round = 0; round < 2; ++round)
                for (int frame = 0; frame < 2; ++frame) {
                    gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", frame));
                    shows(frame == 0, frame == 0 ? "frame 0" : "frame 1");
                }
            gTimeCtrl->mPlayDirection = 0;
            target->WaitForPrepareNext();
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// Volumes nested in each other, or in themselves, are visited once per
// draw; the cycle is told once.
TEST_F(VolumeNestTest, NestingCyclesDrawWithoutHangAndAreToldOnce) {
    const struct {
        const char* what;
        bool self;
    } cases[] = {{"A in B and B in A", false}, {"A in itself", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* a = AddNamed("A", 8);
        VolumeBox_cls* b = AddNamed("B", 6);
        Nest(*a, c.self ? "A" : "B");
        if (!c.self) Nest(*b, "A");
        testutil::LogCapture log;
        Render();
        Render();
        a->PrepareDraw(0, 0, false);
        float sizes[3] = {0, 0, 0}, rims[3] = {0, 0, 0};
        a->BindVolumeTextures(a->GetSurfaceMaterial(), sizes, rims);
        a->BindVolumeTextures(a->GetSurfaceMaterial(), sizes, rims);
        std::vector<float> s, r;
        a->CollectNestParams(s, r);
        EXPECT_LE(s.size(), 2u);
        EXPECT_EQ(log.Count("nested in itself"), 1);
        for (int unit = 0; unit <= 4; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glDisable(GL_TEXTURE_3D);
            glDisable(GL_TEXTURE_1D);
        }
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace

namespace {

// Coordinate and mask entries change what the volume programs draw; each
// volume draws with its own entries' program, built once.
class VolumeInjectionDrawTest : public VolumeBoxDrawTest {
protected:
    // A volume of one value throughout, opaque red through the blob's curve.
    VolumeBox_cls* AddSolid(const wxString& shader) {
        const std::string path = dir.Path("solid.df3");
        EXPECT_TRUE(testutil::WriteFile(
            path, testutil::Df3Bytes(kGrid, kGrid, kGrid, 1, [](int64_t) { return 200; })));
        VolumeBox_cls* v = AddVolume(path);
        v->mShader.SetValue(shader);
        const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
        v->GetColorCurve(0)->LoadKeyTable(3, keys);
        v->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
        return v;
    }
    static Attribute_cls* AddEntry(VolumeBox_cls& v, const char* className, const char* name) {
        v.AddModifier(className, name);
        return v.FindAttributeByName(name, 0);
    }
    static void SetRange(Attribute_cls& entry, const char* group, double lo, double hi) {
        entry.FindParamGroup(group)->SetInitialValues(lo, hi, 0, 0);
    }
};

// A solid volume mapped to the shell between radii 0.5 and 1, cut to a thin
// slab through its middle: the ring shows, its centre and the box corners
// do not. Without the mapping, or with the identity of the default custom
// code, the slab shows at the centre too.
TEST_F(VolumeInjectionDrawTest, VolumeMappedToAShellShowsTheShellAndNotItsCentre) {
    const struct {
        const char* what;
        const char* shader;
        bool selfShadow;
        const char* coordType; // null: no coordinate entry
    } cases[] = {
        {"Volume Basic", "1", false, "0"},
        {"Volume Phong", "2", false, "0"},
        {"Volume Phong with self-shadowing", "2", true, "0"},
        {"Volume Scatter", "3", false, "0"},
        {"Volume Scatter with self-shadowing", "3", true, "0"},
        {"the default custom code", "2", false, "1"},
        {"without coordinates", "1", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddSolid(c.shader);
        v->mSelfShadow.SetValue(c.selfShadow ? "1" : "0");
        Attribute_cls* trim = AddEntry(*v, "Trimming_cls", "Trimming");
        ASSERT_NE(trim, nullptr);
        SetRange(*trim, "Z Min/Max", 0.45, 0.55);
        if (c.coordType) {
            Attribute_cls* coord = AddEntry(*v, "VolumeCoord_cls", "VolumeCoordinate");
            ASSERT_NE(coord, nullptr);
            coord->FindItem("CoordType=")->SetValue(c.coordType);
            SetRange(*coord, "R Min/Max", 0.5, 1.0);
        }
        testutil::LogCapture log;
        const std::vector<unsigned char> px = Render();
        EXPECT_FALSE(log.Contains("error")) << "the program did not build";
        // The shell at three quarters of the box's half width, 2.25 units.
        for (const auto& at : {std::make_pair(2.25, 0.05), std::make_pair(-0.05, -2.25)})
            EXPECT_TRUE(Red(At(px, at.first, at.second))) << at.first << " " << at.second;
        const bool shell = c.coordType && std::string(c.coordType) == "0";
        if (shell) {
            EXPECT_EQ(Sum(At(px, 0.05, 0.05)), 0);
            EXPECT_EQ(Sum(At(px, 2.8, 2.8)), 0);
        } else {
            EXPECT_TRUE(Red(At(px, 0.05, 0.05)));
            EXPECT_TRUE(Red(At(px, 2.8, 2.8)));
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The blob's right half (x > 0.5 in texture space) goes, by a mask entry of
// either kind or by trimming; a mask that is switched off hides nothing.
TEST_F(VolumeInjectionDrawTest, MaskAndTrimmingLeaveTheOtherHalfAsBackground) {
    const struct {
        const char* what;
        const char* className;
        const char* maskType;
        double lo, hi;
        bool on, rightShows;
    } cases[] = {
        {"Intersect keeps 0 ... 0.5", "VolumeMask_cls", "0", 0.0, 0.5, true, false},
        {"Diffierence drops what lies inside 0.5 ... 1", "VolumeMask_cls", "1", 0.5, 1.0, true, false},
        {"Add keeps 0 ... 0.5", "VolumeMask_cls", "2", 0.0, 0.5, true, false},
        {"trimming X to 0 ... 0.5", "Trimming_cls", nullptr, 0.0, 0.5, true, false},
        {"a mask switched off", "VolumeMask_cls", "0", 0.0, 0.5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddBlob("1");
        Attribute_cls* entry = AddEntry(*v, c.className, "Entry");
        ASSERT_NE(entry, nullptr);
        if (c.maskType) entry->FindItem("MaskType=")->SetValue(c.maskType);
        SetRange(*entry, "X Min/Max", c.lo, c.hi);
        entry->FindItem("Validity=")->SetValue(c.on ? "1" : "0");
        const std::vector<unsigned char> px = Render();
        EXPECT_TRUE(Red(At(px, -1.2, 0.05)));
        if (c.rightShows) {
            EXPECT_TRUE(Red(At(px, 1.2, 0.05)));
        } else {
            EXPECT_EQ(Sum(At(px, 1.2, 0.05)), 0);
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Switching the mask off takes the volume back to the program without it.
    gSceneObjCtrl->mRoot.DeleteChildren();
    VolumeBox_cls* v = AddBlob("1");
    Attribute_cls* mask = AddEntry(*v, "VolumeMask_cls", "VolumeMask");
    SetRange(*mask, "X Min/Max", 0.0, 0.5);
    EXPECT_EQ(Sum(At(Render(), 1.2, 0.05)), 0);
    mask->FindItem("Validity=")->SetValue("0");
    EXPECT_TRUE(Red(At(Render(), 1.2, 0.05)));
}

// Two volumes with different masks side by side: each shows its own half,
// in the colour pass and in the shadow-map pass, and repeated draws build
// no program again.
TEST_F(VolumeInjectionDrawTest, TwoVolumesDrawWithTheirOwnMasksAndBuildEachProgramOnce) {
    VolumeBox_cls* a = AddBlob("1");
    VolumeBox_cls* b = AddBlob("1");
    b->SetName("W");
    for (auto [v, x] : {std::make_pair(a, -2.0), std::make_pair(b, 2.0)}) {
        v->FindParamGroup("Scale", "")->SetInitialValues(1.5, 1.5, 1.5, 0);
        v->FindParamGroup("Position", "")->SetInitialValues(x, 0, 0, 0);
    }
    Attribute_cls* keepLeft = AddEntry(*a, "VolumeMask_cls", "VolumeMask");
    SetRange(*keepLeft, "X Min/Max", 0.0, 0.5);
    Attribute_cls* dropLeft = AddEntry(*b, "VolumeMask_cls", "VolumeMask");
    ASSERT_NE(keepLeft, nullptr);
    ASSERT_NE(dropLeft, nullptr);
    dropLeft->FindItem("MaskType=")->SetValue("1");
    SetRange(*dropLeft, "X Min/Max", 0.0, 0.5);

    const struct {
        const char* pass;
        int rendering;
        const char* program;
    } passes[] = {{"colour pass", 0, "VolumeBasic::Try"}, {"shadow-map pass", 1, "VolumeShadowMap::Try"}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.pass);
        gShadowMapCtrl->rendering = p.rendering;
        testutil::LogCapture log;
        std::vector<unsigned char> px = Render();
        EXPECT_EQ(log.Count(p.program), 2) << "one program for each volume";
        for (int i = 0; i < 3; ++i)
            px = Render();
        gShadowMapCtrl->rendering = 0;
        EXPECT_EQ(log.Count(p.program), 2) << "a still scene builds nothing again";
        EXPECT_FALSE(log.Contains("error"));
        EXPECT_TRUE(Red(At(px, -2.6, 0.05)));
        EXPECT_EQ(Sum(At(px, -1.4, 0.05)), 0);
        EXPECT_EQ(Sum(At(px, 1.4, 0.05)), 0);
        EXPECT_TRUE(Red(At(px, 2.6, 0.05)));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    const int shadowMap = gShaderLibrary->IndexOf("VolumeShadowMap");
    ShaderItem_cls* ofA = a->InjectedProgram(shadowMap);
    ShaderItem_cls* ofB = b->InjectedProgram(shadowMap);
    ASSERT_NE(ofA, nullptr);
    EXPECT_NE(ofA, ofB);
    EXPECT_EQ(ofA->mMaskState.built.maskType, 0);
    EXPECT_EQ(ofB->mMaskState.built.maskType, 1);

    // A changed range is a program of its own; going back finds the first.
    SetRange(*keepLeft, "X Min/Max", 0.0, 0.75);
    ShaderItem_cls* wider = a->InjectedProgram(shadowMap);
    EXPECT_NE(wider, ofA);
    SetRange(*keepLeft, "X Min/Max", 0.0, 0.5);
    EXPECT_EQ(a->InjectedProgram(shadowMap), ofA);
}

// The first line the compiler writes about `code` on its own, without the
// "0:1(2): " that says where: the words of its first error.
std::string FirstCompilerComplaint(const char* code) {
    const std::string src = std::string("#version 150 compatibility\n") + code + "void main() {}\n";
    const char* text = src.c_str();
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fs, 1, &text, nullptr);
    glCompileShader(fs);
    GLint ok = GL_TRUE, len = 0;
    glGetShaderiv(fs, GL_COMPILE_STATUS, &ok);
    glGetShaderiv(fs, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    glGetShaderInfoLog(fs, len, nullptr, &log[0]);
    glDeleteShader(fs);
    EXPECT_NE(ok, GL_TRUE) << "the code compiles";
    log = log.substr(0, log.find('\n'));
    const size_t words = log.find("): ");
    return words == std::string::npos ? log : log.substr(words + 3);
}

// Custom code that does not compile is told once, with the compiler's
// words, in a log record and a message that name the object; the volume
// falls back to drawing without a program.
TEST_F(VolumeInjectionDrawTest, CustomCodeThatDoesNotCompileIsToldOnce) {
    const char* const code = "vec3 GetDeformCoord(vec3 vecOrg){ return vecOrg }\n";
    const std::string complaint = FirstCompilerComplaint(code);
    ASSERT_NE(complaint.find("error"), std::string::npos) << complaint;
    VolumeBox_cls* v = AddBlob("1");
    v->SetName("Plume");
    Attribute_cls* coord = AddEntry(*v, "VolumeCoord_cls", "VolumeCoordinate");
    ASSERT_NE(coord, nullptr);
    coord->FindItem("CoordType=")->SetValue("1");
    coord->FindItem("CustomCoord=")->SetValue(code);
    testutil::LogCapture log;
    testutil::UserMessages user;
    auto toldRecords = [&] {
        return std::count_if(log.messages.begin(), log.messages.end(), [&](const std::string& m) {
            return m.find("\"Plume\"") != std::string::npos && m.find(complaint) != std::string::npos;
        });
    };
    std::vector<unsigned char> px = Render();
    EXPECT_EQ(toldRecords(), 1) << "one record names the object and the compiler's first error";
    ASSERT_EQ(user.told.size(), 1u) << "one message to the user";
    EXPECT_EQ(user.told[0].kind, UserMessage::Kind::Error);
    EXPECT_TRUE(user.told[0].text.Contains("\"Plume\"")) << user.told[0].text;
    EXPECT_TRUE(user.told[0].text.Contains(wxString::FromUTF8(complaint))) << user.told[0].text;
    for (int i = 0; i < 2; ++i)
        px = Render();
    EXPECT_EQ(toldRecords(), 1) << "later draws tell nothing again";
    EXPECT_EQ(user.told.size(), 1u);
    EXPECT_EQ(log.Count("VolumeBasic::fragment"), 1);
    EXPECT_EQ(log.Count("VolumeBasic::Try"), 1);
    EXPECT_TRUE(Red(At(px, 0.05, 0.05)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An animated range asks for a program per value: the oldest are let go, so
// their number stays bounded, and the one asked for last is there to draw.
TEST_F(VolumeInjectionDrawTest, ProgramsOfPassingValuesStayBounded) {
    VolumeBox_cls* v = AddBlob("1");
    Attribute_cls* mask = AddEntry(*v, "VolumeMask_cls", "VolumeMask");
    ASSERT_NE(mask, nullptr);
    const int basic = gShaderLibrary->IndexOf("VolumeBasic");
    const int values = static_cast<int>(ShaderLibrary::kMaxVolumeVariants) + 20;
    for (int i = 0; i < values; ++i) {
        SetRange(*mask, "X Min/Max", 0.0, 0.5 + 0.001 * i);
        ShaderItem_cls* program = v->InjectedProgram(basic);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(gShaderLibrary->Bind(*program)) << i;
        EXPECT_LE(gShaderLibrary->VolumeVariantCount(), static_cast<int>(ShaderLibrary::kMaxVolumeVariants));
    }
    gShaderLibrary->Unbind();
    const std::vector<unsigned char> px = Render();
    EXPECT_TRUE(Red(At(px, -1.2, 0.05)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
