#pragma once
// A GL test with the program-wide objects made afresh and an empty scene:
// the set-up most drawing tests share. The shared context stays current.
#include <functional>
#include <memory>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsviewstate.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"

namespace glfixture {

class GLSceneTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ResetLights();
        controller = std::make_unique<MainController>();
        BeforeGlobals();
        CreateGlobalObjects();
        BuildProgramMeshes();
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        controller.reset();
        // The next test starts from identity matrices.
        ::glMatrixMode(GL_PROJECTION);
        ::glLoadIdentity();
        ::glMatrixMode(GL_MODELVIEW);
        ::glLoadIdentity();
    }
    // The context is shared by every test: lights an earlier scene set up
    // (a point light's attenuation, a spot cone) go back to GL's initial
    // state, all off, so a test's default light is the same in any order.
    static void ResetLights() {
        const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, position[4] = {0, 0, 1, 0};
        const GLfloat down[3] = {0, 0, -1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1};
        ::glMatrixMode(GL_MODELVIEW);
        ::glPushMatrix();
        ::glLoadIdentity();
        for (int i = 0; i < 8; ++i) {
            const GLenum light = GL_LIGHT0 + i;
            ::glLightfv(light, GL_AMBIENT, black);
            ::glLightfv(light, GL_DIFFUSE, i == 0 ? white : black);
            ::glLightfv(light, GL_SPECULAR, i == 0 ? white : black);
            ::glLightfv(light, GL_POSITION, position);
            ::glLightfv(light, GL_SPOT_DIRECTION, down);
            ::glLightf(light, GL_SPOT_EXPONENT, 0);
            ::glLightf(light, GL_SPOT_CUTOFF, 180);
            ::glLightf(light, GL_CONSTANT_ATTENUATION, 1);
            ::glLightf(light, GL_LINEAR_ATTENUATION, 0);
            ::glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
            ::glDisable(light);
        }
        ::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        ::glPopMatrix();
    }
    // Runs after the controller is made, before the program-wide objects.
    virtual void BeforeGlobals() {}

    // Without light objects GL_LIGHT0 is the only light: white, from the
    // viewer, with no ambient, so what a light leaves out stays black.
    // `specular` is the light's specular level.
    static void SetDefaultLight(float specular) {
        const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, towardsEye[4] = {0, 0, 1, 0};
        const GLfloat spec[4] = {specular, specular, specular, 1};
        ::glPushMatrix();
        ::glLoadIdentity();
        for (int i = 0; i < 8; ++i)
            ::glDisable(GL_LIGHT0 + i);
        ::glEnable(GL_LIGHT0);
        ::glLightfv(GL_LIGHT0, GL_POSITION, towardsEye);
        ::glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        ::glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        ::glLightfv(GL_LIGHT0, GL_SPECULAR, spec);
        ::glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
        ::glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1);
        ::glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0);
        ::glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
        ::glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        ::glPopMatrix();
    }

    // A program that shades a ground plane 0.2 grey where a shadow map of a
    // 64-pixel target holds something nearer the light, white elsewhere.
    static GLuint MakeShadowGroundProgram() {
        const char* src =
            "#version 150 compatibility\n"
            "uniform sampler2D shadowMap;\n"
            "void main() {\n"
            "  float d = texture(shadowMap, gl_FragCoord.xy / 64.0).r;\n"
            "  gl_FragColor = d < gl_FragCoord.z - 0.005 ? vec4(0.2, 0.2, 0.2, 1.0) : vec4(1.0);\n"
            "}\n";
        const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(fs, 1, &src, nullptr);
        glCompileShader(fs);
        const GLuint program = glCreateProgram();
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(fs);
        return program;
    }
    // The ground -4..4 at z = 0, shaded by that program over the map.
    static void DrawShadowGround(GLuint program, GLuint shadowMap) {
        glBindTexture(GL_TEXTURE_2D, shadowMap);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "shadowMap"), 0);
        glBegin(GL_QUADS);
        glVertex3f(-4, -4, 0);
        glVertex3f(4, -4, 0);
        glVertex3f(4, 4, 0);
        glVertex3f(-4, 4, 0);
        glEnd();
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    std::unique_ptr<MainController> controller;
};

// Orthographic view of -kLookDownHalf..kLookDownHalf in x and y, looking
// down -z from z = 10.
constexpr double kLookDownHalf = 4.0;
inline void LookDownZ() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kLookDownHalf, kLookDownHalf, -kLookDownHalf, kLookDownHalf, 1, 30);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -10);
}

// Draws the scene as an orthographic view at (0, 0, 10) does, with the
// matrices in place (LookDownZ) and lights counted from GL_LIGHT0; `adjust`
// sets the pass's other fields (a blur sample, the guides).
inline void DrawSceneLookingDown(const std::function<void(DrawPass&)>& adjust = {}) {
    int lightCounter = GL_LIGHT0;
    DrawPass pass;
    pass.lightCounter = &lightCounter;
    float view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    pass.viewMatrix = view;
    pass.orthographic = true;
    if (adjust) adjust(pass);
    ViewState state;
    state.position[2] = 10;
    PickNameTable table;
    gSceneObjCtrl->GLDraw(pass, state, state, table);
}

} // namespace glfixture
