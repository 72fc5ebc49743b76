// Code that draws, refreshes a page or resolves a link cannot do without its
// program-wide object: when one is missing the program stops and names it,
// instead of drawing or reading nothing and going on as if all were well.
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "sceneobj/clsscenemodifieraccess.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsrenderprop.h"

namespace {

struct MissingObjectCase {
    const char* name;
    const char* what;
    const char* view; // the program-wide object the step needs
    std::function<void()> step;
};

void PrintTo(const MissingObjectCase& c, std::ostream* os) {
    *os << c.what;
}

class RequiredObjectDeathTest : public ::testing::TestWithParam<MissingObjectCase> {};

TEST_P(RequiredObjectDeathTest, StopsNamingTheMissingObject) {
    // The program's worker threads make a forked child unsafe.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const MissingObjectCase& c = GetParam();
    const std::string pattern = std::string("program-wide object ") + c.view + " does not exist";
    EXPECT_DEATH(c.step(), pattern) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    WithoutProgramObjects, RequiredObjectDeathTest,
    ::testing::Values(
        MissingObjectCase{"FogPage", "the fog page reads its values at the current time", "gTimeCtrl",
                          [] {
                              FogProp_cls fog("World", "FogProp_cls");
                              fog.UpdateParamTexts();
                          }},
        MissingObjectCase{"RenderPage", "the render page reads the ensemble factor at the current time",
                          "gTimeCtrl",
                          [] {
                              RenderProp_cls render("World", "RenderProp_cls");
                              render.UpdateParamTexts();
                          }},
        MissingObjectCase{"LineShader", "a wireframe binds the line shader", "gShaderLibrary",
                          [] {
                              Material_cls material("Box", "Primitive_cls");
                              material.UseLineShader(0);
                          }},
        MissingObjectCase{"MaterialLink", "a material link looks its target up in the scene", "gSceneObjCtrl",
                          [] {
                              Material_cls material("Box", "Primitive_cls");
                              material.GetLinkedMaterial("Primitive_cls");
                          }},
        MissingObjectCase{"ShapeTarget", "a boolean modifier resolves its shape in the scene",
                          "gSceneObjCtrl", [] { ResolveShapeTarget("Box", 0.0); }}),
    [](const ::testing::TestParamInfo<MissingObjectCase>& info) { return std::string(info.param.name); });

} // namespace
