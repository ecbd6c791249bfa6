// What the X11 tests share: a private Xvfb, a raw client that builds the windows, the window
// system under test over its own connection, and a sampler crediting two tables.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/TextConversion.h"
#include "platform/linux/ProcProcessInfo.h"
#include "platform/x11/XcbWindowSystem.h"
#include "recording/ActivitySampler.h"
#include "recording/UsageTable.h"
#include "tests/platform/XTestClient.h"
#include "tests/platform/XvfbServer.h"

namespace vesmar {

class XTestFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        client = std::make_unique<XTestClient>(server.display());
        ASSERT_TRUE(client->ok());
        windows = std::make_unique<XcbWindowSystem>(server.display());
        ASSERT_FALSE(windows->connectionLost());
        sampler = std::make_unique<CActivitySampler>(*windows, processes);
    }

    // A mapped top-level window with a Latin-1 WM_NAME.
    xcb_window_t Window(std::string_view caption) {
        const xcb_window_t window = client->CreateWindow();
        client->SetText(window, "WM_NAME", "STRING", caption);
        return window;
    }

    void Sample() { sampler->Sample(captions, filenames, 3000); }

    // One tick with window as the root's _NET_ACTIVE_WINDOW.
    void SampleActive(xcb_window_t window) {
        client->SetActive(window);
        client->Sync();
        Sample();
    }

    static std::u16string OwnName() { return FromUtf8(program_invocation_short_name); }

    XvfbServer server;
    std::unique_ptr<XTestClient> client;
    std::unique_ptr<XcbWindowSystem> windows;
    ProcProcessInfo processes;
    std::unique_ptr<CActivitySampler> sampler;
    CUsageTable captions;
    CUsageTable filenames;
};

}  // namespace vesmar
