// What the Qt program's and the Windows program's recorders have in common: the recording
// session each drives, its tick period and checkpoint, and what the windows read of it. Each
// recorder adds its own timers and ways out.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "appcore/RecordingSession.h"

namespace vesmar {

class CRecorderBase {
  public:
    // The tick period, and the basis of the seconds credited per tick.
    static constexpr int kElapseMs = 3000;
    // How often the tables are saved besides the change of date, period views and exit, so a
    // crash costs at most this much recording.
    static constexpr int kCheckpointMs = 60000;

    CRecorderBase(const CRecorderBase&) = delete;
    CRecorderBase& operator=(const CRecorderBase&) = delete;

    // Before Start. What the desktop tells about the user being there, and the uptime clocks that
    // show a suspend; both must outlive the recorder. Without presence every tick counts, as on a
    // desktop that tells nothing; suspends are still seen by the clocks.
    // focus, when given, gets the focused window's program each tick, for the presence sources
    // that judge by it; it must outlive the recorder too.
    void UsePresence(IPresence* presence, const IUptimeClock* uptime,
                     CFocusedProgramNote* focus = nullptr) {
        m_session.UsePresence(presence, uptime, focus);
    }
    // Before Start. The settings file to read and watch; without one the defaults hold.
    void UseSettingsFile(std::u16string path) { m_session.UseSettingsFile(std::move(path)); }
    // Before Start. This machine's name, the default name of its folder in a synced folder.
    void UseHostName(std::u16string name) { m_session.UseHostName(std::move(name)); }

    // Nothing before Start.
    const CDayCycle* dayCycle() const { return m_session.dayCycle(); }
    const std::u16string& logDir() const { return m_session.logDir(); }
    // Valid after Start.
    const CLogLocation& location() const { return m_session.location(); }
    CDailyLogFiles& logFiles() { return m_session.logFiles(); }
    // The end of recording has run.
    bool stopped() const { return m_session.finished(); }
    // The session the window's views read and save through.
    CRecordingSession& session() { return m_session; }

  protected:
    // unboxed and displayLost as CRecordingSession takes them.
    CRecorderBase(const RecordingServices& services,
                  std::function<void(std::u16string_view)> unboxed,
                  std::function<bool()> displayLost = {})
        : m_session(services, std::move(unboxed), std::move(displayLost)) {}
    ~CRecorderBase() = default;

    CRecordingSession m_session;
};

}  // namespace vesmar
