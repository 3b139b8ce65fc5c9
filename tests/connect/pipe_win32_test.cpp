// The session pipe under Windows (Wine): messages both ways, the descriptor the pipe really got, a second
// owner refused, a client that finds its vault again.
#include <platform/session_pipe.h>
#include <platform/win32/win32_pipe.h>

#include <gtest/gtest.h>

#include <chrono>

namespace ql {
namespace {

// Runs the real pipe server and client against each other inside one process. Each test takes a
// pipe name built from its own tag and the process id, so tests and parallel runs do not meet on
// one pipe. The client's calls give their result directly, while what the server saw comes out of
// poll(), so a test connects or writes first and then polls for the event.
std::string uniqueName(const char* what) {
    return "\\\\.\\pipe\\QuilloryTest." + std::string(what) + "." + std::to_string(GetCurrentProcessId());
}

// Polls until an event of that kind came or a few seconds passed.
std::optional<PipeEvent> waitFor(PipeServer& server, PipeEvent::Kind kind) {
    // At most 100 polls of 50 ms, about 5 seconds when nothing comes. The first match returns at
    // once and the other events taken on the way are dropped, so a test must wait for events in
    // the order they arrive.
    for (int i = 0; i < 100; ++i)
        for (PipeEvent& e : server.poll(50))
            if (e.kind == kind) return e;
    return std::nullopt;
}

TEST(Win32Pipe, TheDescriptorAdmitsOnlyTheCurrentUser) {
    Win32PipeServer server(uniqueName("sd"));
    ASSERT_TRUE(server.listening());
    const std::string sid = currentUserSid();
    ASSERT_FALSE(sid.empty());
    EXPECT_TRUE(admitsOnly(server.descriptorSddl(), sid)) << server.descriptorSddl();
}

TEST(Win32Pipe, ASecondOwnerOfTheNameIsRefused) {
    Win32PipeServer first(uniqueName("twice"));
    ASSERT_TRUE(first.listening());
    // The same tag in the same process gives the same name, and first is still in scope and holds
    // it.
    Win32PipeServer second(uniqueName("twice"));
    EXPECT_FALSE(second.listening());
}

TEST(Win32Pipe, MessagesTravelBothWaysAndOversizedOnesAreDropped) {
    const std::string name = uniqueName("talk");
    Win32PipeServer server(name);
    ASSERT_TRUE(server.listening());
    Win32PipeClient client(name);
    ASSERT_TRUE(client.connect());
    const auto connected = waitFor(server, PipeEvent::Kind::Connected);
    ASSERT_TRUE(connected);
    ASSERT_TRUE(client.write("{\"type\":\"hello\"}"));
    // One byte over the limit. The client's write still succeeds, since it is the server that
    // reports the message as Oversized with its length and without ending the connection.
    const std::string big(kFrameLimit + 1, 'x');
    ASSERT_TRUE(client.write(big));
    ASSERT_TRUE(client.write("after"));
    std::vector<PipeEvent> got;
    // One poll may bring several events, so the loop can end with two or with all three. That is
    // why "after" is looked for in got[2] first and waited for only if it has not been taken yet.
    for (int i = 0; i < 100 && got.size() < 2; ++i)
        for (PipeEvent& e : server.poll(50)) got.push_back(std::move(e));
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].data, "{\"type\":\"hello\"}");
    EXPECT_EQ(got[1].kind, PipeEvent::Kind::Oversized);
    EXPECT_EQ(got[1].length, kFrameLimit + 1);
    if (got.size() < 3) {
        const auto after = waitFor(server, PipeEvent::Kind::Message);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->data, "after");
    } else {
        EXPECT_EQ(got[2].data, "after");
    }
    ASSERT_TRUE(server.send(connected->client, "{\"type\":\"getTab\",\"request\":1}"));
    EXPECT_EQ(client.read(), std::optional<std::string>("{\"type\":\"getTab\",\"request\":1}"));
    client.close();
    EXPECT_TRUE(waitFor(server, PipeEvent::Kind::Disconnected));
    EXPECT_FALSE(server.send(connected->client, "gone"));
}

TEST(Win32Pipe, AClientFindsNoVaultThenTheOneThatStarts) {
    const std::string name = uniqueName("later");
    Win32PipeClient client(name);
    EXPECT_FALSE(client.connect());
    {
        // The inner scope ends this server while the client is still connected.
        Win32PipeServer server(name);
        ASSERT_TRUE(client.connect());
        ASSERT_TRUE(waitFor(server, PipeEvent::Kind::Connected));
    }
    // The vault ended: the client's read ends, and a new vault takes the name.
    EXPECT_FALSE(client.read());
    Win32PipeServer again(name);
    EXPECT_TRUE(again.listening());
    EXPECT_TRUE(client.connect());
}

TEST(Win32Pipe, SeveralClientsAtOnce) {
    const std::string name = uniqueName("many");
    Win32PipeServer server(name);
    Win32PipeClient a(name), b(name), c(name);
    ASSERT_TRUE(a.connect());
    ASSERT_TRUE(b.connect());
    ASSERT_TRUE(c.connect());
    ASSERT_TRUE(b.write("from b"));
    // The three Connected events are skipped here; only b wrote, so the first message must be its
    // own.
    const auto m = waitFor(server, PipeEvent::Kind::Message);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data, "from b");
}

} // namespace
} // namespace ql
