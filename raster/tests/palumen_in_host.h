// Tests that run Palumen.dll inside the host as the host loads it: a fresh
// host, the plug-in's exports by name, and every image freed at the end so
// the host's memory books balance.
#pragma once

#include <string>

#include "host/application_link.h"
#include "host/host_control.h"
#include "host/host_test_fixture.h"
#include "raster/tests/raster_fixtures.h"
#include "support/testing/dll_caller.h"

namespace raster_testing {

class PalumenInHostTest : public host::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        std::string error;
        application_ = host::load_application(support::testing::dist_path("Palumen.dll"), &error);
        ASSERT_NE(application_, nullptr) << error;
        host::set_variable("SAVENAME", folder_.file("plan.dwg"));
    }
    void TearDown() override {
        if (auto free_all = Export<int(__cdecl*)()>("RasterFreeAllImages")) free_all();
        HostTest::TearDown();
    }
    template <typename Fn>
    Fn Export(const char* name) const {
        return application_ ? reinterpret_cast<Fn>(reinterpret_cast<void*>(application_->find(name))) : nullptr;
    }

    ScratchFolder folder_{"palumen"};
    host::Application* application_ = nullptr;
};

}  // namespace raster_testing
