#include "platform/desktop/DesktopBackends.h"

#include <gtest/gtest.h>

#include <set>

namespace vesmar {
namespace {

SessionEnvironment Wayland(std::string desktop) {
    SessionEnvironment env;
    env.sessionType = "wayland";
    env.waylandDisplay = "wayland-0";
    env.display = ":0";  // XWayland is there too
    env.currentDesktop = std::move(desktop);
    return env;
}

// The program's own table: each backend's rule for the session it fits, and the order of trial.
TEST(DesktopBackendsTest, PlansTheBackendsThatFitTheSession) {
    SessionEnvironment x11;
    x11.display = ":1";
    SessionEnvironment sway = Wayland("sway");
    sway.swaySocket = "/run/user/1000/sway-ipc.sock";
    SessionEnvironment hypr = Wayland("Hyprland");
    hypr.hyprlandSignature = "abc";
    SessionEnvironment niri = Wayland("niri");
    niri.niriSocket = "/run/user/1000/niri.sock";
    SessionEnvironment swayOff = sway;
    swayOff.disabledBackends = "SWAY, hyprland";
    SessionEnvironment nested = x11;  // a nested compositor's socket inside an X11 session
    nested.sessionType = "x11";
    nested.waylandDisplay = "wayland-1";
    SessionEnvironment noSessionType = Wayland("");
    noSessionType.sessionType.clear();

    const struct {
        const char* name;
        SessionEnvironment env;
        std::vector<std::string> expected;
    } cases[] = {
        {"x11", x11, {"x11"}},
        {"nested", nested, {"x11"}},
        {"no display", SessionEnvironment{}, {}},
        {"sway", sway, {"sway", "wlroots"}},
        {"sway off", swayOff, {"wlroots"}},
        {"hyprland", hypr, {"hyprland", "wlroots"}},
        {"niri", niri, {"niri", "wlroots"}},
        {"plasma", Wayland("KDE"), {"kwin", "wlroots"}},
        {"gnome", Wayland("ubuntu:GNOME"), {"gnome", "wlroots"}},
        {"labwc", Wayland("labwc:wlroots"), {"wlroots"}},
        {"only WAYLAND_DISPLAY", noSessionType, {"wlroots"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendPlan plan = PlanBackends(c.env, DesktopBackends());
        std::vector<std::string> names;
        for (const BackendEntry* entry : plan.candidates) names.push_back(entry->name);
        EXPECT_EQ(names, c.expected);
        EXPECT_EQ(plan.candidates.size() + plan.skipped.size(), 7u);
    }
}

TEST(DesktopBackendsTest, NamesAreUniqueAndWhatVesmarDisableBackendsTakes) {
    std::set<std::string> names;
    for (const BackendEntry& entry : DesktopBackends()) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        SessionEnvironment env = Wayland("sway:Hyprland:niri:KDE:GNOME");
        env.display = ":0";
        env.swaySocket = "/s";
        env.hyprlandSignature = "h";
        env.niriSocket = "/n";
        env.disabledBackends = entry.name;
        for (const BackendEntry* candidate : PlanBackends(env, DesktopBackends()).candidates) {
            EXPECT_NE(candidate->name, entry.name);
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"x11", "sway", "hyprland", "niri", "kwin", "gnome",
                                            "wlroots"}));
}

}  // namespace
}  // namespace vesmar
