#pragma once
// Program-wide objects for one test: an application controller and every
// object CreateGlobalObjects makes, torn down afterwards.
#include <memory>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "common/tempdir.h"
#include "misc/clsglobalobjects.h"

namespace testutil {

class GlobalsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<MainController>();
        // "Quit" writes the configure and recent files; never beside the test binary.
        controller->mSettingsDir = settingsDir.Root();
        CreateGlobalObjects();
    }
    void TearDown() override {
        DeleteGlobalObjects();
        controller.reset();
    }
    TempDir settingsDir;
    std::unique_ptr<MainController> controller;
};

} // namespace testutil
