#pragma once
// Program-wide objects for one test: an application controller and every
// object CreateGlobalObjects makes, torn down afterwards.
#include <memory>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "misc/clsglobalobjects.h"

namespace testutil {

class GlobalsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        controller = std::make_unique<MainController>();
        CreateGlobalObjects();
    }
    void TearDown() override {
        DeleteGlobalObjects();
        controller.reset();
    }
    std::unique_ptr<MainController> controller;
};

} // namespace testutil
