// The fixture of tests that run plug-ins in the host: a fresh host before
// each test, and after it the memory books must balance: every list the
// host handed out released, nothing freed twice; and no undo group was
// closed that was not open.
#pragma once

#include <gtest/gtest.h>

#include "host/host_control.h"

namespace host {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override {
        EXPECT_EQ(live_allocations(), 0u) << "host memory still held at the end of the test (a leaked list?)";
        for (const std::string& fault : memory_faults()) ADD_FAILURE() << "host memory fault: " << fault;
        for (const std::string& fault : undo_faults()) ADD_FAILURE() << "host: " << fault;
        EXPECT_EQ(unanswered_prompts(), 0) << "prompts found the input script empty";
    }
};

}  // namespace host
