// The loopback transport against clients that send too much: before and after the
// token, what a client makes the game hold stays bounded, and a frame reads a bounded
// amount, so a flood neither grows memory nor stalls the frame loop.

#include <gtest/gtest.h>

#include "driver/DriveProcess.h"
#include "driver/Driver.h"
#include "driver/PortServer.h"
#include "engine/World.h"

using driver::PortServer;
using Client = drive_test::PortClient;

namespace {

constexpr const char* kToken = "port-test-token";

class PortServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Listen(0, kToken, error)) << error;
    }
    /// Offers the bytes over and over while the server polls; the most it ever held.
    size_t Flood(Client& client, const std::string& chunk, size_t total) {
        size_t sent = 0, most = 0;
        for (int round = 0; sent < total && round < 20000; ++round) {
            sent += client.Offer(chunk);
            server.Poll();
            most = std::max(most, server.held());
        }
        return most;
    }

    engine::World world;
    PortServer server;
};

} // namespace

TEST_F(PortServerTest, AFloodBeforeTheTokenEndsTheConnection) {
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    size_t most = Flood(client, std::string(65536, '{'), 1u << 20);
    EXPECT_LE(most, PortServer::kMaxTokenLine);
    EXPECT_TRUE(client.ClosedBy(5));
}

TEST_F(PortServerTest, AFloodAfterTheTokenIsDroppedAsItArrivesAndTheSessionGoesOn) {
    Client client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_GT(client.Offer(std::string("{\"token\":\"") + kToken + "\"}\n"), 0u);
    for (int i = 0; i < 100 && !server.HasClient(); ++i)
        server.Poll();
    ASSERT_TRUE(server.HasClient());

    // 64 MiB without a line end, then one command.
    size_t most = Flood(client, std::string(1 << 20, 'x'), 64u << 20);
    EXPECT_LE(most, driver::Driver::kMaxLine + 64) << "the long line is dropped as it arrives";
    client.Offer("\n{\"cmd\":\"state\"}\n");
    std::vector<driver::LineBuffer::Line> lines;
    for (int i = 0; i < 200 && lines.size() < 2; ++i) {
        server.Poll();
        while (auto line = server.NextCommand())
            lines.push_back(*line);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].tooLong);
    EXPECT_EQ(lines[1].text, "{\"cmd\":\"state\"}");
    server.Poll();
    EXPECT_EQ(client.ReadLine(5), "{\"ok\":true}") << "signed in, and still served";
}

TEST_F(PortServerTest, WaitingCommandsAreBoundedAndTheRestWaitsInTheSocket) {
    Client client(server.port());
    client.Offer(std::string("{\"token\":\"") + kToken + "\"}\n");
    for (int i = 0; i < 100 && !server.HasClient(); ++i)
        server.Poll();
    ASSERT_TRUE(server.HasClient());
    // Commands nobody takes (the game is busy with a long one): the server stops reading.
    std::string burst;
    for (int i = 0; i < 4096; ++i)
        burst += "{\"cmd\":\"state\",\"pad\":\"" + std::string(200, 'p') + "\"}\n";
    size_t most = Flood(client, burst, 64u << 20);
    EXPECT_LE(most, PortServer::kMaxBuffered + 65536 + 4096);
    EXPECT_GE(most, PortServer::kMaxBuffered) << "the client was not held up early";
    size_t taken = 0;
    while (server.NextCommand())
        ++taken;
    EXPECT_GT(taken, 0u);
    server.Poll();
    EXPECT_EQ(client.ReadLine(5), "{\"ok\":true}") << "a client that sends ahead is slowed, not dropped";
}
