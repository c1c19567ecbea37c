#pragma once

#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "tests/engine/assets/test_types.h"

#include <gtest/gtest.h>

namespace assets_test {

// A fresh application context with the test classes registered and the
// assets root at this folder's data/.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AppContext::ResetForTests();
        eng::AppContext::Get().SetAssetsRoot("tests/engine/assets/data");
        RegisterTestTypes();
    }
    void TearDown() override { eng::AppContext::ResetForTests(); }

    eng::log::Capture logs;
};

}  // namespace assets_test
