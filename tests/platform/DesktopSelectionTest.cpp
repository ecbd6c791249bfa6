/*
 * Tests how PlanBackends sorts a backend table into candidates and skipped entries by session
 * kind, named desktop and disable list, and how SelectDesktopBackend then tries the candidates in
 * order. FakeBackends builds a five-entry table whose fit checks and openers are lambdas. Each
 * opener logs its name to attempts and succeeds only for names in opens; otherwise it fails with a
 * reason from failures and, for "desk", an optional setup offer. The selection tests check the
 * backend and entry kept, the order of attempts, and the wording of DiagnosticText and
 * BlindMessage.
 */
#include "platform/DesktopSelection.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vesmar {
namespace {

// Stub backend that reports the name it was built with, so a test can tell which table entry
// produced it.
class NamedBackend : public CBlindDesktop {
  public:
    explicit NamedBackend(std::string name) : m_name(std::move(name)) {}
    std::string Name() const override { return m_name; }

  private:
    std::string m_name;
};

// Discards every line; selection needs a logger, but these tests read the result rather than the
// log.
class SilentLog : public ILogger {
  public:
    void Log(LogLevel, std::string_view) override {}
};

// A table of backends that open when told to and record every attempt. Each fits the session
// when the desktop list names it, except "generic", which always does.
class FakeBackends {
  public:
    // Names whose opener succeeds; every other opener fails.
    std::set<std::string> opens;
    // Failure reason per name; a name not listed here fails with "probe failed".
    std::map<std::string, std::string> failures;
    // Names in the order their openers ran, so tests can check the fallback order and that skipped
    // entries were never opened.
    std::vector<std::string> attempts;
    // When true, the failure of "desk" carries a SetupOffer whose perform returns "done".
    bool offerSetup = false;

    // Table order is x11, then first, second, desk, generic. Candidates follow this order, not the
    // desktop list: Wayland("second:first") plans first, second, generic.
    FakeBackends() {
        Add(BackendKind::kX11, "x11");
        for (const char* name : {"first", "second", "desk", "generic"}) {
            Add(BackendKind::kWayland, name);
        }
    }
    std::span<const BackendEntry> table() const { return m_table; }

  private:
    void Add(BackendKind kind, std::string name) {
        m_table.push_back(
            {kind, name,
             [name, kind](const SessionEnvironment& env) -> std::string {
                 if (kind == BackendKind::kX11) return env.display.empty() ? "no display" : "";
                 return name == "generic" || env.NamesDesktop(name) ? "" : "not named";
             },
             [this, name](const SessionEnvironment&, ILogger&) -> BackendOpening {
                 attempts.push_back(name);
                 if (opens.count(name) != 0) {
                     return std::unique_ptr<IDesktopBackend>(std::make_unique<NamedBackend>(name));
                 }
                 // count is checked first so operator[] never inserts an entry for an unlisted
                 // name.
                 BackendError error{failures.count(name) != 0 ? failures[name] : "probe failed",
                                    {}};
                 if (offerSetup && name == "desk") {
                     error.offer = SetupOffer{"Install the extension?", [] { return "done"; }};
                 }
                 return error;
             }});
    }
    std::vector<BackendEntry> m_table;
};

// A Wayland session that also has an X display, so the x11 entry's own check passes and only the
// planner's session rule can exclude it.
SessionEnvironment Wayland(std::string desktop) {
    SessionEnvironment env;
    env.sessionType = "wayland";
    env.waylandDisplay = "wayland-0";
    env.display = ":0";  // XWayland is there too
    env.currentDesktop = std::move(desktop);
    return env;
}

// Candidate names in plan order.
std::vector<std::string> Names(const BackendPlan& plan) {
    std::vector<std::string> names;
    for (const BackendEntry* entry : plan.candidates) names.push_back(entry->name);
    return names;
}

TEST(DesktopSelectionTest, PlansTheBackendsOfTheSessionsKindThatFit) {
    const FakeBackends backends;
    SessionEnvironment x11;
    x11.display = ":1";
    // An X11 session that also has a Wayland socket; the expected plan is x11 alone, so the
    // session type decides, not the socket.
    SessionEnvironment nested = x11;  // a nested compositor's socket inside an X11 session
    nested.sessionType = "x11";
    nested.waylandDisplay = "wayland-1";
    // With the session type cleared, the Wayland socket alone must make it a Wayland session:
    // expected second and generic.
    SessionEnvironment noSessionType = Wayland("second");
    noSessionType.sessionType.clear();
    SessionEnvironment switchedOff = Wayland("first:second");
    // "FIRST" still switches off first, so the disable list is matched regardless of case; generic
    // goes too, leaving second.
    switchedOff.disabledBackends = "FIRST,generic";

    const struct {
        const char* name;
        SessionEnvironment env;
        std::vector<std::string> expected;
    } cases[] = {
        {"x11", x11, {"x11"}},
        {"nested", nested, {"x11"}},
        {"no display", SessionEnvironment{}, {}},
        {"wayland, in the table's order", Wayland("second:first"), {"first", "second", "generic"}},
        {"only WAYLAND_DISPLAY", noSessionType, {"second", "generic"}},
        {"switched off", switchedOff, {"second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackendPlan plan = PlanBackends(c.env, backends.table());
        EXPECT_EQ(Names(plan), c.expected);
        // Each of the five entries ends up in exactly one of the two lists, even for the empty
        // environment where none is planned.
        EXPECT_EQ(plan.candidates.size() + plan.skipped.size(), 5u);
    }
}

TEST(DesktopSelectionTest, SaysWhyEachSkippedBackendDoesNotFit) {
    const FakeBackends backends;
    SessionEnvironment env = Wayland("desk");
    env.disabledBackends = "generic";
    const BackendPlan plan = PlanBackends(env, backends.table());
    // desk is absent because it is named and fits. The expected order lists the Wayland entries in
    // table order and x11 last.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"first", "not named"},
        {"second", "not named"},
        {"generic", "switched off by VESMAR_DISABLE_BACKENDS"},
        {"x11", "a Wayland session: X11 would see only the XWayland windows"},
    };
    EXPECT_EQ(plan.skipped, expected);

    SessionEnvironment x11;
    x11.display = ":0";
    const BackendPlan x11Plan = PlanBackends(x11, backends.table());
    ASSERT_EQ(x11Plan.skipped.size(), 4u);
    // In an X11 session all four Wayland entries get the same reason, including generic, which
    // would otherwise always fit.
    for (const auto& [name, why] : x11Plan.skipped) EXPECT_EQ(why, "not a Wayland session") << name;
}

TEST(DesktopSelectionTest, NeverWatchesXWaylandInAWaylandSession) {
    FakeBackends backends;
    backends.opens = {"x11"};
    SilentLog log;
    // "Unknown" names no entry, so generic is the only candidate; x11 would open but must not be
    // tried.
    DesktopSelection selection = SelectDesktopBackend(Wayland("Unknown"), backends.table(), log);
    EXPECT_EQ(selection.backend, nullptr);
    EXPECT_EQ(selection.entry, nullptr);
    EXPECT_EQ(backends.attempts, std::vector<std::string>{"generic"});
    const std::string text = selection.DiagnosticText();
    EXPECT_NE(text.find("Session type: wayland\nBackend in use: none\n"), std::string::npos);
    EXPECT_NE(text.find("x11: a Wayland session"), std::string::npos);
    // The message names what was tried and failed, not the desktops this is not.
    const std::string message = selection.BlindMessage();
    EXPECT_NE(message.find("records nothing"), std::string::npos);
    EXPECT_NE(message.find("generic: probe failed"), std::string::npos);
    // Skipped entries stay out of the user message; only the failed attempt appears.
    EXPECT_EQ(message.find("first:"), std::string::npos);
}

TEST(DesktopSelectionTest, FallsBackInOrderAndKeepsTheFirstThatOpens) {
    FakeBackends backends;
    // generic would open too, but second comes first in the table, so generic is never tried.
    backends.opens = {"generic", "second"};
    backends.failures["first"] = "cannot connect to the first socket";
    SilentLog log;
    DesktopSelection selection =
        SelectDesktopBackend(Wayland("first:second"), backends.table(), log);
    ASSERT_NE(selection.backend, nullptr);
    EXPECT_EQ(selection.backend->Name(), "second");
    // The entry taken comes with it: the presence sources are chosen from it.
    ASSERT_NE(selection.entry, nullptr);
    EXPECT_EQ(selection.entry->name, "second");
    EXPECT_EQ(backends.attempts, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(selection.BlindMessage().empty());
    const std::string text = selection.DiagnosticText();
    EXPECT_NE(text.find("Backend in use: second\n"), std::string::npos);
    EXPECT_NE(text.find("first: cannot connect to the first socket"), std::string::npos);
    // Candidates left untried after a success are still listed, with their own reason.
    EXPECT_NE(text.find("generic: another backend was taken first"), std::string::npos);
    // Counts attempts made: first failed and second opened, giving 2.
    EXPECT_EQ(selection.tried, 2u);
}

TEST(DesktopSelectionTest, OffersTheSetupStepOfTheDesktopThatNeedsOne) {
    FakeBackends backends;
    backends.offerSetup = true;
    backends.failures["desk"] = "the Vesmar extension is not installed";
    SilentLog log;
    // generic also fails here with "probe failed", yet the offer from desk still reaches the
    // selection.
    DesktopSelection selection = SelectDesktopBackend(Wayland("desk"), backends.table(), log);
    EXPECT_EQ(selection.backend, nullptr);
    ASSERT_TRUE(selection.offer.has_value());
    EXPECT_EQ(selection.offer->perform(), "done");
    const std::string message = selection.BlindMessage();
    EXPECT_NE(message.find("desk: the Vesmar extension is not installed"), std::string::npos);
    EXPECT_NE(message.find("Install the extension?"), std::string::npos);
}

}  // namespace
}  // namespace vesmar
