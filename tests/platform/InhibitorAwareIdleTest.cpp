// An idle source that knows no inhibitors made aware of them: which source decides, in which
// order, and what --diagnose is told.
#include "platform/InhibitorAwareIdle.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePresence.h"

namespace vesmar {
namespace {

class FakeInhibitorSource : public IInhibitorSource {
  public:
    FakeInhibitorSource(std::string name, bool complete) : m_name(std::move(name)) {
        isComplete = complete;
    }
    PresenceReading Read() override {
        ++reads;
        PresenceReading reading;
        reading.idleInhibited = inhibited;
        return reading;
    }
    bool answering() const override { return isAnswering; }
    bool complete() const override { return isComplete; }
    std::string status() const override { return m_name; }

    bool isAnswering = false;
    bool isComplete = false;
    bool inhibited = false;
    int reads = 0;

  private:
    std::string m_name;
};

// A source is written "-" when it does not answer, "0" / "1" when it answers not inhibited /
// inhibited.
struct Case {
    const char* what;
    const char* kde;      // complete
    const char* partial;  // HasInhibit
    bool player;          // the fallback
    bool inhibited;
    const char* described;
};

TEST(InhibitorAwareIdleTest, TheFirstCompleteSourceDecidesOtherwiseAnyOfTheRest) {
    const Case cases[] = {
        {"nothing answers, no player", "-", "-", false, false, "players"},
        {"nothing answers, the focused player plays", "-", "-", true, true, "players"},
        {"KDE says no, a player plays", "0", "-", true, false, "kde"},
        {"KDE says yes", "1", "-", false, true, "kde"},
        {"KDE says no, HasInhibit yes", "0", "1", false, false, "kde"},
        {"HasInhibit yes", "-", "1", false, true, "pm; and players"},
        {"HasInhibit no, a player plays", "-", "0", true, true, "pm; and players"},
        {"HasInhibit no, no player", "-", "0", false, false, "pm; and players"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePresence idle;
        idle.reading.msSinceInput = 600000;
        idle.reading.locked = true;
        FakeInhibitorSource kde("kde", true);
        FakeInhibitorSource pm("pm", false);
        for (auto [source, code] : {std::pair{&kde, c.kde}, std::pair{&pm, c.partial}}) {
            source->isAnswering = code[0] != '-';
            source->inhibited = code[0] == '1';
        }
        FakeInhibitorSource player("players", false);
        player.isAnswering = true;
        player.inhibited = c.player;
        CInhibitorAwareIdle aware(idle, {&kde, &pm}, &player);
        const PresenceReading reading = aware.Read();
        EXPECT_EQ(reading.idleInhibited, c.inhibited);
        // The rest is the idle source's own.
        EXPECT_EQ(reading.msSinceInput, 600000);
        EXPECT_TRUE(reading.locked);
        EXPECT_EQ(aware.Describe(), c.described);
        // Each source is read on every tick, answering or not: some ask again as they are read.
        EXPECT_EQ(kde.reads + pm.reads + player.reads, 3);
    }
}

TEST(InhibitorAwareIdleTest, AnIdleSourceThatKnowsTheInhibitorsItselfIsBelieved) {
    FakePresence idle;
    idle.reading.idleInhibited = true;
    FakeInhibitorSource kde("kde", true);
    kde.isAnswering = true;
    CInhibitorAwareIdle aware(idle, {&kde}, nullptr);
    EXPECT_TRUE(aware.Read().idleInhibited);
    EXPECT_EQ(aware.Describe(), "kde");

    FakePresence plain;
    CInhibitorAwareIdle none(plain, {}, nullptr);
    EXPECT_FALSE(none.Read().idleInhibited);
    EXPECT_EQ(none.Describe(), "none");
}

}  // namespace
}  // namespace vesmar
