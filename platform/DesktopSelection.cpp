#include "platform/DesktopSelection.h"

#include <algorithm>
#include <cstdlib>

#include "platform/TextConversion.h"

namespace vesmar {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Splits on sep, dropping empty items.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> items;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(sep), text.size());
        if (end > 0) items.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return items;
}

bool Disabled(const SessionEnvironment& env, std::string_view name) {
    for (std::string_view item : Split(env.disabledBackends, ',')) {
        if (EqualsIgnoringAsciiCase(item, name)) return true;
    }
    return false;
}

}  // namespace

SessionEnvironment SessionEnvironment::FromProcess() {
    SessionEnvironment env;
    env.sessionType = Variable("XDG_SESSION_TYPE");
    env.currentDesktop = Variable("XDG_CURRENT_DESKTOP");
    env.waylandDisplay = Variable("WAYLAND_DISPLAY");
    env.display = Variable("DISPLAY");
    env.swaySocket = Variable("SWAYSOCK");
    env.hyprlandSignature = Variable("HYPRLAND_INSTANCE_SIGNATURE");
    env.niriSocket = Variable("NIRI_SOCKET");
    env.runtimeDir = Variable("XDG_RUNTIME_DIR");
    env.disabledBackends = Variable("VESMAR_DISABLE_BACKENDS");
    return env;
}

bool SessionEnvironment::IsWayland() const {
    // A session that calls itself X11 is one, even with a nested compositor's socket in view.
    if (sessionType == "wayland") return true;
    if (sessionType == "x11") return false;
    return !waylandDisplay.empty();
}

std::string SessionEnvironment::SessionKind() const {
    if (IsWayland()) return "wayland";
    if (sessionType == "x11" || !display.empty()) return "x11";
    return "unknown";
}

bool SessionEnvironment::NamesDesktop(std::string_view name) const {
    for (std::string_view item : Split(currentDesktop, ':')) {
        if (EqualsIgnoringAsciiCase(item, name)) return true;
    }
    return false;
}

BackendPlan PlanBackends(const SessionEnvironment& env, std::span<const BackendEntry> backends) {
    BackendPlan plan;
    auto consider = [&](const BackendEntry& entry, std::string mismatch) {
        if (mismatch.empty() && Disabled(env, entry.name)) {
            mismatch = "switched off by VESMAR_DISABLE_BACKENDS";
        }
        if (mismatch.empty()) {
            plan.candidates.push_back(&entry);
        } else {
            plan.skipped.emplace_back(entry.name, std::move(mismatch));
        }
    };
    // The backends of this session's kind first, in the table's order, each asked whether it
    // fits; then the others, which never do.
    const BackendKind session = env.IsWayland() ? BackendKind::kWayland : BackendKind::kX11;
    for (const BackendEntry& entry : backends) {
        if (entry.kind == session) consider(entry, entry.mismatch(env));
    }
    for (const BackendEntry& entry : backends) {
        if (entry.kind == session) continue;
        consider(entry, session == BackendKind::kWayland
                            ? "a Wayland session: X11 would see only the XWayland windows"
                            : "not a Wayland session");
    }
    return plan;
}

DesktopSelection SelectDesktopBackend(const SessionEnvironment& env,
                                      std::span<const BackendEntry> backends, ILogger& log) {
    DesktopSelection selection;
    selection.sessionKind = env.SessionKind();
    BackendPlan plan = PlanBackends(env, backends);
    for (const BackendEntry* entry : plan.candidates) {
        if (selection.backend) {
            selection.notTaken.emplace_back(entry->name, "another backend was taken first");
            continue;
        }
        BackendOpening opening = entry->open(env, log);
        if (opening) {
            selection.backend = std::move(opening.value());
            selection.entry = entry;
            continue;
        }
        BackendError& error = opening.error();
        selection.notTaken.emplace_back(
            entry->name, error.message.empty() ? "could not be opened" : std::move(error.message));
        if (error.offer && !selection.offer) selection.offer = std::move(error.offer);
    }
    selection.tried = selection.notTaken.size();
    for (auto& skipped : plan.skipped) selection.notTaken.push_back(std::move(skipped));
    return selection;
}

std::string DesktopSelection::DiagnosticText() const {
    std::string text = "Session type: " + sessionKind + "\n";
    text += "Backend in use: " + (backend ? backend->Name() : std::string("none")) + "\n";
    text += "Not taken:\n";
    for (const auto& [name, why] : notTaken) {
        text += "  " + name + ": " + why + "\n";
    }
    if (!backend) text += "\n" + BlindMessage() + "\n";
    return text;
}

std::string DesktopSelection::BlindMessage() const {
    if (backend) return {};
    const std::string session = sessionKind == "wayland" ? "Wayland session"
                                : sessionKind == "x11"   ? "X11 session"
                                                         : "session";
    std::string text = "Vesmar cannot see which window you are using in this " + session +
                       ", so it records nothing until that is fixed.";
    // The reasons of the backends that fit this session say what is missing; when none fitted,
    // the reasons they were passed over say which desktop this is not.
    const std::size_t shown = tried > 0 ? tried : notTaken.size();
    for (std::size_t i = 0; i < shown; ++i) {
        text += "\n" + notTaken[i].first + ": " + notTaken[i].second;
    }
    if (offer) text += "\n\n" + offer->question;
    return text;
}

}  // namespace vesmar
