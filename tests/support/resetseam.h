#pragma once
// Every test starts with a fresh recording seam and no pending end.
#include "fakeseam.h"

#include "application.h"

#include <gtest/gtest.h>

namespace testing_support {

class ResetSeam : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        fake().Reset();
        plat::setSeam(&fake());
        plat::Application::ResetTerminated();
    }
};

} // namespace testing_support
