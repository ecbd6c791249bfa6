#include "platform/DesktopSelection.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vesmar {
namespace {

class NamedBackend : public CBlindDesktop {
  public:
    explicit NamedBackend(std::string name) : m_name(std::move(name)) {}
    std::string Name() const override { return m_name; }

  private:
    std::string m_name;
};

// Opens the kinds it is told to and records every attempt.
class FakeOpener : public IBackendOpener {
  public:
    std::set<BackendKind> opens;
    std::map<BackendKind, std::string> failures;
    std::vector<BackendKind> attempts;
    bool offerSetup = false;

    std::unique_ptr<IDesktopBackend> Open(BackendKind kind, const SessionEnvironment&,
                                          std::string& whyNot,
                                          std::optional<SetupOffer>& offer) override {
        attempts.push_back(kind);
        if (opens.count(kind) != 0) return std::make_unique<NamedBackend>(BackendName(kind));
        whyNot = failures.count(kind) != 0 ? failures[kind] : "probe failed";
        if (offerSetup && kind == BackendKind::kGnome) {
            offer = SetupOffer{"Install the extension?", [] { return std::string("done"); }};
        }
        return nullptr;
    }
};

SessionEnvironment Wayland(std::string desktop) {
    SessionEnvironment env;
    env.sessionType = "wayland";
    env.waylandDisplay = "wayland-0";
    env.display = ":0";  // XWayland is there too
    env.currentDesktop = std::move(desktop);
    return env;
}

TEST(DesktopSelectionTest, PlansTheBackendsThatFitTheSession) {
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
        std::vector<BackendKind> expected;
    } cases[] = {
        {"x11", x11, {BackendKind::kX11}},
        {"nested", nested, {BackendKind::kX11}},
        {"no display", SessionEnvironment{}, {}},
        {"sway", sway, {BackendKind::kSway, BackendKind::kWlroots}},
        {"sway off", swayOff, {BackendKind::kWlroots}},
        {"hyprland", hypr, {BackendKind::kHyprland, BackendKind::kWlroots}},
        {"niri", niri, {BackendKind::kNiri, BackendKind::kWlroots}},
        {"plasma", Wayland("KDE"), {BackendKind::kKWin, BackendKind::kWlroots}},
        {"gnome", Wayland("ubuntu:GNOME"), {BackendKind::kGnome, BackendKind::kWlroots}},
        {"labwc", Wayland("labwc:wlroots"), {BackendKind::kWlroots}},
        {"only WAYLAND_DISPLAY", noSessionType, {BackendKind::kWlroots}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendPlan plan = PlanBackends(c.env);
        EXPECT_EQ(plan.candidates, c.expected);
        EXPECT_EQ(plan.candidates.size() + plan.skipped.size(), 7u);
    }
}

TEST(DesktopSelectionTest, NeverWatchesXWaylandInAWaylandSession) {
    FakeOpener opener;
    opener.opens = {BackendKind::kX11};
    DesktopSelection selection = SelectDesktopBackend(Wayland("Unknown"), opener);
    EXPECT_EQ(selection.backend, nullptr);
    EXPECT_EQ(opener.attempts, std::vector<BackendKind>{BackendKind::kWlroots});
    const std::string text = selection.DiagnosticText();
    EXPECT_NE(text.find("Session type: wayland\nBackend in use: none\n"), std::string::npos);
    EXPECT_NE(text.find("x11: a Wayland session"), std::string::npos);
    // The message names what was tried and failed, not the desktops this is not.
    const std::string message = selection.BlindMessage();
    EXPECT_NE(message.find("records nothing"), std::string::npos);
    EXPECT_NE(message.find("wlroots: probe failed"), std::string::npos);
    EXPECT_EQ(message.find("sway:"), std::string::npos);
}

TEST(DesktopSelectionTest, FallsBackInOrderAndKeepsTheFirstThatOpens) {
    FakeOpener opener;
    opener.opens = {BackendKind::kWlroots};
    opener.failures[BackendKind::kSway] = "cannot connect to the sway socket";
    SessionEnvironment env = Wayland("sway");
    env.swaySocket = "/nonexistent";
    DesktopSelection selection = SelectDesktopBackend(env, opener);
    ASSERT_NE(selection.backend, nullptr);
    EXPECT_EQ(selection.backend->Name(), "wlroots");
    EXPECT_TRUE(selection.BlindMessage().empty());
    EXPECT_NE(selection.DiagnosticText().find("Backend in use: wlroots\n"), std::string::npos);
    EXPECT_NE(selection.DiagnosticText().find("sway: cannot connect to the sway socket"),
              std::string::npos);
}

TEST(DesktopSelectionTest, OffersTheSetupStepOfTheDesktopThatNeedsOne) {
    FakeOpener opener;
    opener.offerSetup = true;
    opener.failures[BackendKind::kGnome] = "the Vesmar extension is not installed";
    DesktopSelection selection = SelectDesktopBackend(Wayland("GNOME"), opener);
    EXPECT_EQ(selection.backend, nullptr);
    ASSERT_TRUE(selection.offer.has_value());
    EXPECT_EQ(selection.offer->perform(), "done");
    const std::string message = selection.BlindMessage();
    EXPECT_NE(message.find("gnome: the Vesmar extension is not installed"), std::string::npos);
    EXPECT_NE(message.find("Install the extension?"), std::string::npos);
}

TEST(DesktopSelectionTest, NamesRoundTrip) {
    for (BackendKind kind :
         {BackendKind::kX11, BackendKind::kSway, BackendKind::kHyprland, BackendKind::kNiri,
          BackendKind::kKWin, BackendKind::kGnome, BackendKind::kWlroots}) {
        EXPECT_EQ(BackendFromName(BackendName(kind)), kind);
    }
    EXPECT_FALSE(BackendFromName("weston").has_value());
}

}  // namespace
}  // namespace vesmar
