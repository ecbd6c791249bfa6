// The bounded reading shared by the compositor backends: lines cut out of a stream whatever the
// chunks, overlong lines dropped without keeping them, the end of the peer, and the
// length-prefixed sway framing with a bad header or an overlong payload.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ipc/LineReader.h"
#include "platform/ipc/UnixStream.h"
#include "platform/sway/SwayIpc.h"
#include "tests/platform/FakeSocketServer.h"
#include "tests/support/TempFolder.h"

namespace vesmar {
namespace {

using vesmar::testing::TempFolder;

// A peer that sends the pieces one by one (each its own write) and then closes.
struct SendingPeer {
    explicit SendingPeer(std::vector<std::string> pieces)
        : server(folder.path() + "/peer.sock", [pieces](CFakePeer& peer) {
              for (const std::string& piece : pieces) peer.Send(piece);
              peer.CloseAfterSending();
          }) {}

    std::unique_ptr<CUnixStream> Connect() {
        auto stream = CUnixStream::Connect(server.path());
        EXPECT_TRUE(stream) << stream.error().message;
        return stream ? std::move(stream.value()) : nullptr;
    }

    TempFolder folder;
    CFakeSocketServer server;
};

// Every result up to the end of the stream, a line as its text, anything else as a mark.
std::vector<std::string> ReadAllLines(CUnixStream& stream, std::size_t maxLength) {
    CLineReader lines(stream, maxLength);
    std::vector<std::string> seen;
    for (;;) {
        std::string line;
        switch (lines.Next(line, 5000)) {
            case CLineReader::Result::kLine:
                seen.push_back(line);
                continue;
            case CLineReader::Result::kOverlong:
                seen.push_back("<overlong>");
                continue;
            case CLineReader::Result::kClosed:
                seen.push_back("<closed>");
                return seen;
            case CLineReader::Result::kNothing:
                seen.push_back("<timeout>");
                return seen;
            case CLineReader::Result::kFailed:
                seen.push_back("<failed>");
                return seen;
        }
    }
}

TEST(LineReaderTest, CutsLinesWhateverTheChunks) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* what;
        Lines pieces;
        Lines want;
        std::size_t limit = 1000;
    };
    const std::string big(300000, 'b');  // several chunks, under its limit
    const Case cases[] = {
        {"lines in one write", {"one\ntwo\n\nthree\n"}, {"one", "two", "", "three", "<closed>"}},
        {"a line split across writes", {"on", "e\ntw", "o\n"}, {"one", "two", "<closed>"}},
        {"a long line over several chunks",
         {big + "\nafter\n"},
         {big, "after", "<closed>"},
         1 << 20},
        {"an overlong line in one write",
         {std::string(1001, 'x') + "\nafter\n"},
         {"<overlong>", "after", "<closed>"}},
        {"an overlong line over chunks",
         {std::string(200000, 'x'), std::string(200000, 'x'), "\nafter\n"},
         {"<overlong>", "after", "<closed>"}},
        {"exactly the limit",
         {std::string(1000, 'y') + "\n"},
         {std::string(1000, 'y'), "<closed>"}},
        {"a partial last line", {"whole\npart"}, {"whole", "<closed>"}},
        {"zero bytes and controls kept",
         {std::string("a\0b\x01\r\n", 6)},
         {std::string("a\0b\x01\r", 5), "<closed>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendingPeer peer(c.pieces);
        auto stream = peer.Connect();
        ASSERT_TRUE(stream);
        EXPECT_EQ(ReadAllLines(*stream, c.limit), c.want);
        // What was dropped was not kept.
        EXPECT_LE(stream->buffer().capacity(), c.limit + 2 * CUnixStream::kChunk);
    }
}

TEST(ReceiveUntilClosedTest, BoundsTheReply) {
    {
        SendingPeer peer({"{\"a\":", "1}"});
        auto stream = peer.Connect();
        const Status read = ReceiveUntilClosed(*stream, 100, 5000);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(stream->buffer(), "{\"a\":1}");
    }
    {
        SendingPeer peer({std::string(300, 'z')});
        auto stream = peer.Connect();
        const Status read = ReceiveUntilClosed(*stream, 100, 5000);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().message.find("larger than 100"), std::string::npos)
            << read.error().message;
    }
    {
        TempFolder folder;
        CFakeSocketServer silent(folder.path() + "/silent.sock", [](CFakePeer& peer) {
            std::string ignored;
            peer.Read(1, ignored, 10000);
        });
        auto stream = CUnixStream::Connect(silent.path());
        ASSERT_TRUE(stream);
        const Status read = ReceiveUntilClosed(*stream.value(), 100, 100);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().message.find("within 100 ms"), std::string::npos)
            << read.error().message;
    }
}

TEST(UnixStreamTest, SaysWhetherAnyoneListens) {
    TempFolder folder;
    const auto none = CUnixStream::Connect(folder.path() + "/none.sock");
    ASSERT_FALSE(none);
    EXPECT_TRUE(none.error().nobodyListens);
    const auto tooLong = CUnixStream::Connect(std::string(200, 'p'));
    ASSERT_FALSE(tooLong);
    EXPECT_FALSE(tooLong.error().nobodyListens);
    EXPECT_NE(tooLong.error().message.find("too long"), std::string::npos)
        << tooLong.error().message;
}

TEST(SwayMessageReaderTest, ReadsFramesAndRefusesWhatIsNot) {
    const std::string event = EncodeSwayMessage(kSwayWindowEvent, R"({"change":"focus"})");
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"two messages split byte by byte at the header",
         {event.substr(0, 3), event.substr(3, 8), event.substr(11) + event},
         {R"({"change":"focus"})", R"({"change":"focus"})", "<closed>"}},
        {"an overlong payload skipped",
         {EncodeSwayMessage(4, std::string(5000, 'x')) + event},
         {"<overlong>", R"({"change":"focus"})", "<closed>"}},
        {"bad magic", {"i3-ipx" + event.substr(6)}, {"<garbage>"}},
        {"a truncated message", {event.substr(0, event.size() - 1)}, {"<closed>"}},
        {"an empty payload", {EncodeSwayMessage(2, "")}, {"", "<closed>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendingPeer peer(c.pieces);
        auto stream = peer.Connect();
        ASSERT_TRUE(stream);
        CSwayMessageReader reader(*stream, 1000);
        std::vector<std::string> seen;
        for (bool more = true; more;) {
            std::uint32_t type = 0;
            std::string payload;
            switch (reader.Next(type, payload, 5000)) {
                case CSwayMessageReader::Result::kMessage:
                    seen.push_back(payload);
                    break;
                case CSwayMessageReader::Result::kOverlong:
                    seen.push_back("<overlong>");
                    break;
                case CSwayMessageReader::Result::kGarbage:
                    seen.push_back("<garbage>");
                    more = false;
                    break;
                case CSwayMessageReader::Result::kClosed:
                    seen.push_back("<closed>");
                    more = false;
                    break;
                default:
                    seen.push_back("<other>");
                    more = false;
                    break;
            }
        }
        EXPECT_EQ(seen, c.want);
        // What was skipped was not kept.
        EXPECT_LE(stream->buffer().capacity(), 1000 + 2 * CUnixStream::kChunk);
    }
}

}  // namespace
}  // namespace vesmar
