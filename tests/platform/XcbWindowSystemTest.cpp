// The X11 window system against a real X server without a window manager: the test plays the
// window manager's part by writing the root's _NET_ACTIVE_WINDOW itself.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "tests/platform/XTestFixture.h"

namespace vesmar {
namespace {

using Entries = CUsageTable::Entries;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class XcbWindowSystemTest : public XTestFixture {
  protected:
    void SetUp() override {
        XTestFixture::SetUp();
        sleeper = StartProcess("sleep", {"120"});
        ASSERT_GT(sleeper, 0);
    }
    void TearDown() override { EndProcess(sleeper); }

    ProcessId sleeperPid() const { return static_cast<ProcessId>(sleeper); }

    pid_t sleeper = 0;  // a process of another program, named "sleep"
};

TEST_F(XcbWindowSystemTest, TransientDialogCountsUnderItsMainWindow) {
    const xcb_window_t main = Window("Main");
    client->SetWord(main, "_NET_WM_PID", "CARDINAL", sleeperPid());
    const xcb_window_t dialog = Window("Dialog");
    client->SetWord(dialog, "_NET_WM_PID", "CARDINAL", static_cast<ProcessId>(::getpid()));
    client->SetWord(dialog, "WM_TRANSIENT_FOR", "WINDOW", main);

    SampleActive(dialog);
    EXPECT_EQ(captions.entries(), (Entries{{u"Main", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{u"sleep", 3}}));
}

TEST_F(XcbWindowSystemTest, DialogWhoseOwnerIsGoneIsItsOwnTop) {
    const xcb_window_t main = Window("Main");
    const xcb_window_t dialog = Window("Dialog");
    client->SetWord(dialog, "WM_TRANSIENT_FOR", "WINDOW", main);
    xcb_destroy_window(client->get(), main);

    SampleActive(dialog);
    EXPECT_EQ(captions.entries(), (Entries{{u"Dialog", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{OwnName(), 3}}));
}

// Each case gives WM_TRANSIENT_FOR of windows a, b, c (one-letter captions) and which is active.
TEST_F(XcbWindowSystemTest, ClimbEndsOnLoopsAndIgnoresBadOwners) {
    struct Owner {
        char of, to;  // to: a window letter, 'r' the root, '0' None
        const char* type = "WINDOW";
        std::uint8_t format = 32;
    };
    const struct {
        const char* what;
        std::vector<Owner> owners;
        char active;
        std::u16string credited;
    } cases[] = {
        {"transient for itself", {{'a', 'a'}}, 'a', u"a"},
        {"main window transient for its dialog", {{'a', 'b'}, {'b', 'a'}}, 'b', u"a"},
        {"three-window loop", {{'a', 'b'}, {'b', 'c'}, {'c', 'a'}}, 'a', u"c"},
        {"transient for the root", {{'a', 'r'}}, 'a', u"a"},
        {"transient for None", {{'a', '0'}}, 'a', u"a"},
        {"owner of type CARDINAL", {{'a', 'b', "CARDINAL"}}, 'a', u"a"},
        {"owner of format 16", {{'a', 'b', "WINDOW", 16}}, 'a', u"a"},
        {"chain of two", {{'a', 'b'}, {'b', 'c'}}, 'a', u"c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<char, xcb_window_t> ids{{'r', client->root()}, {'0', 0}};
        for (char letter : {'a', 'b', 'c'}) ids[letter] = Window(std::string(1, letter));
        for (const Owner& o : c.owners) {
            const std::uint32_t value = ids[o.to];
            client->SetProperty(ids[o.of], "WM_TRANSIENT_FOR", o.type, o.format, &value,
                                o.format == 16 ? 2 : 1);
        }
        captions.Clear();
        SampleActive(ids[c.active]);
        EXPECT_EQ(captions.entries(), (Entries{{c.credited, 3}}));
    }
}

TEST_F(XcbWindowSystemTest, CaptionFromTheNameProperties) {
    struct Property {
        const char* name;
        const char* type;
        std::uint8_t format;
        std::string bytes;
    };
    const std::string huge(1 << 20, 'x');
    std::string hugeHangul, hugeEmoji;
    for (int i = 0; i < 600; ++i) hugeHangul += "\xED\x95\x9C";
    for (int i = 0; i < 600; ++i) hugeEmoji += "\xF0\x9F\x99\x82";
    std::string hugeEucKr;
    for (int i = 0; i < (1 << 19); ++i) hugeEucKr += "\xC7\xD1";
    std::u16string halfPair;
    for (int i = 0; i < 255; ++i) halfPair += u"\U0001F642";
    halfPair += char16_t(0xD83D);

    const struct {
        const char* what;
        std::vector<Property> properties;
        std::u16string caption;
    } cases[] = {
        {"Latin-1 WM_NAME", {{"WM_NAME", "STRING", 8, "Caf\xE9"}}, u"Caf\u00E9"},
        {"_NET_WM_NAME with Hangul and an emoji before WM_NAME",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, "\xED\x95\x9C\xEA\xB8\x80 \xF0\x9F\x99\x82"},
          {"WM_NAME", "STRING", 8, "Hangul"}},
         u"\uD55C\uAE00 \U0001F642"},
        {"invalid UTF-8",
         {{"_NET_WM_NAME", "UTF8_STRING", 8,
           "a\xFF"
           "b\xC3"}},
         u"a\uFFFDb\uFFFD"},
        {"WM_NAME in UTF-8",
         {{"WM_NAME", "UTF8_STRING", 8, "\xC3\xA9t\xC3\xA9"}},
         u"\u00E9t\u00E9"},
        {"WM_NAME as compound text",
         {{"WM_NAME", "COMPOUND_TEXT", 8, "Caf\xE9 \x1B%G\xED\x95\x9C\x1B%@"}},
         u"Caf\u00E9 \uD55C"},
        {"_NET_WM_NAME of the wrong type",
         {{"_NET_WM_NAME", "STRING", 8, "wrong"}, {"WM_NAME", "STRING", 8, "right"}},
         u"right"},
        {"_NET_WM_NAME of format 16",
         {{"_NET_WM_NAME", "UTF8_STRING", 16, "wrong!"}, {"WM_NAME", "STRING", 8, "right"}},
         u"right"},
        {"WM_NAME of format 32", {{"WM_NAME", "STRING", 32, "abcdefgh"}}, u""},
        {"WM_NAME of type ATOM", {{"WM_NAME", "ATOM", 8, "abcd"}}, u""},
        {"text after a zero byte", {{"WM_NAME", "STRING", 8, std::string("one\0two", 7)}}, u"one"},
        {"empty _NET_WM_NAME wins",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, ""}, {"WM_NAME", "STRING", 8, "old"}},
         u""},
        {"no name at all", {}, u""},
        {"a mebibyte of caption",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, huge}},
         std::u16string(511, u'x')},
        {"600 three-byte characters",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, hugeHangul}},
         std::u16string(511, u'\uD55C')},
        {"600 emoji: the cut splits a pair",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, hugeEmoji}},
         halfPair},
        {"control characters are kept",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, "a\x01\tb\x1B[0m\x7F\xC2\x85"}},
         u"a\u0001\tb\u001B[0m\u007F\u0085"},
        {"Hangul compound text (KS C 5601 in GR)",
         {{"WM_NAME", "COMPOUND_TEXT", 8, "\x1B$)C\xC7\xD1\xB1\xDB \xC3\xA2"}},
         u"\uD55C\uAE00 \uCC3D"},
        {"compound text with a zero byte",
         {{"WM_NAME", "COMPOUND_TEXT", 8, std::string("\x1B$)C\xC7\xD1\0\xB1\xDB", 9)}},
         u"\uD55C"},
        {"a mebibyte of Hangul compound text",
         {{"WM_NAME", "COMPOUND_TEXT", 8, "\x1B$)C" + hugeEucKr}},
         std::u16string(511, u'\uD55C')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t window = client->CreateWindow();
        for (const Property& p : c.properties) {
            client->SetProperty(window, p.name, p.type, p.format, p.bytes.data(),
                                static_cast<std::uint32_t>(p.bytes.size() / (p.format / 8)));
        }
        client->Sync();
        EXPECT_EQ(windows->Caption(window), c.caption);
    }
}

// xterm sets a title outside Latin-1 as COMPOUND_TEXT in the national sets, without
// _NET_WM_NAME: it must be recorded as the text xterm shows.
TEST_F(XcbWindowSystemTest, XtermTitleInCompoundText) {
    const pid_t xterm =
        StartProcess("env",
                     {"LC_ALL=C.UTF-8", "xterm", "-T",
                      "\xED\x95\x9C\xEA\xB8\x80 \xEC\xB0\xBD \xE6\x97\xA5\xE6\x9C\xAC "
                      "\xD0\x9F\xD1\x80\xD0\xB8",
                      "-e", "sleep", "60"},
                     server.display());
    ASSERT_GT(xterm, 0) << "xterm could not start (scripts/deps.sh installs it)";
    const xcb_atom_t compoundText = client->Atom("COMPOUND_TEXT");
    // xterm's shell window is the child of the root that carries WM_NAME.
    xcb_window_t window = 0;
    bool compound = false;
    for (int i = 0; i < 400 && window == 0; ++i) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
            client->get(), xcb_query_tree(client->get(), client->root()), nullptr);
        for (int c = 0; tree && c < xcb_query_tree_children_length(tree) && window == 0; ++c) {
            const xcb_window_t child = xcb_query_tree_children(tree)[c];
            xcb_get_property_reply_t* name =
                xcb_get_property_reply(client->get(),
                                       xcb_get_property(client->get(), 0, child, XCB_ATOM_WM_NAME,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                       nullptr);
            if (name && name->type != XCB_NONE) {
                window = child;
                compound = name->type == compoundText;
            }
            std::free(name);
        }
        std::free(tree);
        if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_NE(window, 0u) << "xterm did not show its window";
    EXPECT_TRUE(compound) << "xterm no longer writes COMPOUND_TEXT; this test lost its point";

    SampleActive(window);
    EndProcess(xterm);
    EXPECT_EQ(captions.entries(),
              (Entries{{u"\uD55C\uAE00 \uCC3D \u65E5\u672C \u041F\u0440\u0438", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{u"xterm", 3}}));
}

TEST_F(XcbWindowSystemTest, ProgramFromPidOrXResourceOnThisHostOnly) {
    const std::string host = LocalHostName();
    // The same host named the other way: qualified when the host name is short, and short when
    // it is qualified.
    const std::string otherForm = host.find('.') == std::string::npos
                                      ? host + ".example.org"
                                      : host.substr(0, host.find('.'));
    struct Property {
        const char* name;
        const char* type;
        std::uint8_t format;
        std::string bytes;
    };
    auto pid = [](ProcessId value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const struct {
        const char* what;
        std::vector<Property> properties;
        std::u16string name;
    } cases[] = {
        {"_NET_WM_PID", {{"_NET_WM_PID", "CARDINAL", 32, pid(sleeperPid())}}, u"sleep"},
        // Without a usable _NET_WM_PID the server names the pid of the window's client: this test.
        {"no _NET_WM_PID", {}, OwnName()},
        {"_NET_WM_PID zero", {{"_NET_WM_PID", "CARDINAL", 32, pid(0)}}, OwnName()},
        {"_NET_WM_PID as text", {{"_NET_WM_PID", "STRING", 8, "12345678"}}, OwnName()},
        {"_NET_WM_PID of format 16",
         {{"_NET_WM_PID", "CARDINAL", 16, pid(sleeperPid())}},
         OwnName()},
        {"this host",
         {{"WM_CLIENT_MACHINE", "STRING", 8, host},
          {"_NET_WM_PID", "CARDINAL", 32, pid(sleeperPid())}},
         u"sleep"},
        {"this host in capitals",
         {{"WM_CLIENT_MACHINE", "STRING", 8, Upper(host)},
          {"_NET_WM_PID", "CARDINAL", 32, pid(sleeperPid())}},
         u"sleep"},
        {"this host, other form",
         {{"WM_CLIENT_MACHINE", "STRING", 8, otherForm},
          {"_NET_WM_PID", "CARDINAL", 32, pid(sleeperPid())}},
         u"sleep"},
        {"another host",
         {{"WM_CLIENT_MACHINE", "STRING", 8, "elsewhere.invalid"},
          {"_NET_WM_PID", "CARDINAL", 32, pid(sleeperPid())}},
         u""},
        {"another host, no pid", {{"WM_CLIENT_MACHINE", "STRING", 8, "elsewhere.invalid"}}, u""},
        {"a host name of 300 bytes",
         {{"WM_CLIENT_MACHINE", "STRING", 8, host + std::string(300, 'h')}},
         u""},
        {"a host of format 32", {{"WM_CLIENT_MACHINE", "STRING", 32, "elsewhere..."}}, OwnName()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const xcb_window_t window = Window("w");
        for (const Property& p : c.properties) {
            client->SetProperty(window, p.name, p.type, p.format, p.bytes.data(),
                                static_cast<std::uint32_t>(p.bytes.size() / (p.format / 8)));
        }
        filenames.Clear();
        SampleActive(window);
        EXPECT_EQ(filenames.entries(), (Entries{{c.name, 3}}));
    }
}

TEST_F(XcbWindowSystemTest, WindowOfAnotherClientWithoutPidIsNamedThroughXResource) {
    const pid_t helper = StartProcess(VESMAR_X_WINDOW_HELPER, {server.display(), "Helper"});
    ASSERT_GT(helper, 0);
    const xcb_atom_t announced = client->Atom("VESMAR_HELPER_WINDOW");
    xcb_window_t window = 0;
    for (int i = 0; i < 200 && window == 0; ++i) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            client->get(),
            xcb_get_property(client->get(), 0, client->root(), announced, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        if (reply && xcb_get_property_value_length(reply) == 4) {
            window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ASSERT_NE(window, 0u) << "the helper did not show its window";

    SampleActive(window);
    EndProcess(helper);
    EXPECT_EQ(captions.entries(), (Entries{{u"Helper", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{u"vesmar_x_window_helper", 3}}));
}

TEST_F(XcbWindowSystemTest, NoActiveWindowCreditsNothing) {
    for (xcb_window_t active : {xcb_window_t{0}, client->root()}) {
        SampleActive(active);
        EXPECT_TRUE(captions.empty());
        EXPECT_TRUE(filenames.empty());
    }
}

// Without _NET_ACTIVE_WINDOW the input focus decides, climbed to the window the window manager
// manages (it carries WM_STATE) or else to the child of the root.
TEST_F(XcbWindowSystemTest, WithoutActiveWindowTheFocusDecides) {
    const xcb_window_t frame = client->CreateWindow();
    const xcb_window_t managed = client->CreateWindow(frame, 0, 0);
    const std::uint32_t normalState[] = {1, 0};
    client->SetProperty(managed, "WM_STATE", "WM_STATE", 32, normalState, 2);
    client->SetText(managed, "WM_NAME", "STRING", "Managed");
    const xcb_window_t managedInner = client->CreateWindow(managed, 0, 0);
    const xcb_window_t plain = client->CreateWindow(0, 300, 300);
    client->SetText(plain, "WM_NAME", "STRING", "Plain");
    const xcb_window_t plainInner = client->CreateWindow(plain, 0, 0);

    const struct {
        const char* what;
        xcb_window_t focus;
        std::optional<std::u16string> credited;
    } cases[] = {
        {"inside a managed client", managedInner, u"Managed"},
        {"inside a plain window", plainInner, u"Plain"},
        {"on a top-level window", plain, u"Plain"},
        {"nowhere", XCB_NONE, std::nullopt},
        {"under the pointer", XCB_INPUT_FOCUS_POINTER_ROOT, u"Plain"},
    };
    xcb_warp_pointer(client->get(), XCB_NONE, client->root(), 0, 0, 0, 0, 350, 350);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xcb_set_input_focus(client->get(), XCB_INPUT_FOCUS_NONE, c.focus, XCB_CURRENT_TIME);
        client->Sync();
        captions.Clear();
        Sample();
        if (c.credited) {
            EXPECT_EQ(captions.entries(), (Entries{{*c.credited, 3}}));
        } else {
            EXPECT_TRUE(captions.empty());
        }
    }
}

TEST_F(XcbWindowSystemTest, LostServerCreditsNothingAndSaysSo) {
    const xcb_window_t window = Window("Before");
    SampleActive(window);
    ASSERT_EQ(captions.size(), 1u);

    server.Kill();
    for (int tick = 0; tick < 3; ++tick) Sample();
    EXPECT_EQ(captions.entries(), (Entries{{u"Before", 3}}));
    EXPECT_EQ(filenames.entries(), (Entries{{OwnName(), 3}}));
    EXPECT_TRUE(windows->connectionLost());
    EXPECT_EQ(windows->ForegroundWindow(), 0u);
    EXPECT_EQ(windows->Owner(window), 0u);
    EXPECT_EQ(windows->WindowProcess(window), std::nullopt);
    EXPECT_EQ(windows->Caption(window), u"");
}

TEST(XcbWindowSystemWithoutServerTest, UnreachableDisplayIsALostConnection) {
    XcbWindowSystem windows(":64999");
    ProcProcessInfo processes;
    CActivitySampler sampler(windows, processes);
    CUsageTable captions, filenames;
    sampler.Sample(captions, filenames, 3000);
    EXPECT_TRUE(windows.connectionLost());
    EXPECT_TRUE(captions.empty());
    EXPECT_TRUE(filenames.empty());
}

}  // namespace
}  // namespace vesmar
