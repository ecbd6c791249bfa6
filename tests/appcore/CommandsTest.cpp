// The command list both windows draw: its items and their order, the state each shows (from a
// fake autostart entry and whether there is a settings file), and what each runs.
#include "appcore/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakeMessageSink.h"

namespace vesmar {
namespace {

// An autostart entry in memory; a failure to write it can be asked for.
class FakeAutostart : public IAutostart {
  public:
    bool IsEnabled() override { return enabled; }
    Status Enable(const std::u16string& program) override {
        if (failure) return Error{"the autostart folder could not be written"};
        enabled = true;
        this->program = program;
        return {};
    }
    Status Disable() override {
        enabled = false;
        return {};
    }

    bool enabled = false;
    bool failure = false;
    std::u16string program;
};

class CommandsTest : public ::testing::Test {
  protected:
    CCommandList List(CommandHooks hooks) {
        return CCommandList(&m_autostart, u"C:/Program Files/Vesmar/vesmar.exe", m_messages,
                            std::move(hooks));
    }
    CommandHooks Hooks() {
        return {[this] { ++m_nAbout; }, [this] { ++m_nSettings; }};
    }

    FakeAutostart m_autostart;
    FakeMessageSink m_messages;
    int m_nAbout = 0;
    int m_nSettings = 0;
};

TEST_F(CommandsTest, ItemsInTheMenusOrderWithTheirNumbersAndTexts) {
    const CCommandList list = List(Hooks());
    struct Expected {
        CommandId id;
        unsigned number;
        std::u16string text;
        bool separatorBefore, checkable;
    };
    const Expected expected[] = {
        {CommandId::kStartAtLogin, 0x0020, u"Start at &login", false, true},
        {CommandId::kSettings, 0x0030, u"&Settings…", false, false},
        {CommandId::kAbout, 0x0010, u"&About Vesmar...", true, false},
    };
    ASSERT_EQ(list.commands().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Command& command = list.commands()[i];
        EXPECT_EQ(command.id, expected[i].id) << i;
        EXPECT_EQ(static_cast<unsigned>(command.id), expected[i].number) << i;
        EXPECT_EQ(command.text, expected[i].text) << i;
        EXPECT_EQ(command.separatorBefore, expected[i].separatorBefore) << i;
        EXPECT_EQ(command.checkable, expected[i].checkable) << i;
    }
    // Without an About box there is no About item.
    EXPECT_EQ(List({{}, [] {}}).commands().size(), 2u);
}

TEST_F(CommandsTest, StartAtLoginFollowsTheEntryAndTogglesIt) {
    CCommandList list = List(Hooks());
    EXPECT_FALSE(list.State(CommandId::kStartAtLogin).checked);
    m_autostart.enabled = true;  // made by hand
    EXPECT_TRUE(list.State(CommandId::kStartAtLogin).checked);

    EXPECT_TRUE(list.Run(0x0020));
    EXPECT_FALSE(m_autostart.enabled);
    EXPECT_TRUE(list.Run(0x0020));
    EXPECT_TRUE(m_autostart.enabled);
    EXPECT_EQ(m_autostart.program, u"C:/Program Files/Vesmar/vesmar.exe");
    EXPECT_TRUE(list.State(CommandId::kStartAtLogin).enabled);
    EXPECT_TRUE(m_messages.messages.empty());

    // A failed write is told in a box, and the entry stays off.
    m_autostart.enabled = false;
    m_autostart.failure = true;
    EXPECT_TRUE(list.Run(0x0020));
    EXPECT_FALSE(list.State(CommandId::kStartAtLogin).checked);
    ASSERT_EQ(m_messages.messages.size(), 1u);
    EXPECT_EQ(m_messages.messages[0], u"the autostart folder could not be written");
}

TEST_F(CommandsTest, WithoutAnAutostartEntryStartAtLoginDoesNothing) {
    CCommandList list(nullptr, u"vesmar", m_messages, Hooks());
    EXPECT_FALSE(list.State(CommandId::kStartAtLogin).checked);
    EXPECT_TRUE(list.Run(0x0020));
    EXPECT_FALSE(list.State(CommandId::kStartAtLogin).checked);
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(CommandsTest, SettingsRunOnlyWhileThereIsAFile) {
    CCommandList list = List(Hooks());
    EXPECT_FALSE(list.State(CommandId::kSettings).enabled);
    EXPECT_FALSE(list.Run(0x0030));
    EXPECT_EQ(m_nSettings, 0);
    list.SetSettingsAvailable(true);
    EXPECT_TRUE(list.State(CommandId::kSettings).enabled);
    EXPECT_TRUE(list.Run(0x0030));
    EXPECT_EQ(m_nSettings, 1);
    // A front end without a Settings dialog keeps it off.
    CCommandList noDialog = List({[] {}, {}});
    noDialog.SetSettingsAvailable(true);
    EXPECT_FALSE(noDialog.State(CommandId::kSettings).enabled);
    EXPECT_FALSE(noDialog.Run(0x0030));
}

TEST_F(CommandsTest, SystemCommandsRunByTheirNumberWithTheLowBitsFree) {
    CCommandList list = List(Hooks());
    struct Case {
        unsigned systemCommand;
        bool ran;
        int about;
    };
    const Case cases[] = {
        {0x0010, true, 1},  {0x0011, true, 2},  {0x001F, true, 3},
        {0x0000, false, 3}, {0x0040, false, 3}, {0xF060, false, 3},  // close: the system's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.Run(c.systemCommand), c.ran) << std::hex << c.systemCommand;
        EXPECT_EQ(m_nAbout, c.about) << std::hex << c.systemCommand;
    }
    EXPECT_EQ(m_nSettings, 0);
    EXPECT_FALSE(m_autostart.enabled);
}

}  // namespace
}  // namespace vesmar
