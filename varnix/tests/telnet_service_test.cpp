// The terminal service byte by byte with a plain socket: what it asks of a
// terminal when one connects, what it keeps of the answers, typed codes
// that are never echoed, and the close of an idle connection.
#include "platform/testing/pace.h"
#include "varnix/server/server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// The files of this folder are compiled in batches: each keeps its names in
// a namespace of its own.
namespace telnet_service_test_cases {

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

int Open(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until `until` appears or the peer closes or the time is up.
std::string ReadUntil(int fd, const std::string &until, int ms, bool *closed = nullptr) {
    std::string got;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(zor::pace::Paced(ms));
    while (got.find(until) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

void Send(int fd, const std::string &bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

class TelnetService : public ::testing::Test {
protected:
    void SetUp() override {
        varnix::ServerOptions options;
        options.fixture = "demo";
        options.logToStderr = false;
        options.telnetPort = 0;
        options.telnetIdleTimeout = std::chrono::milliseconds(400);
        server = std::make_unique<varnix::Server>(options);
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        ASSERT_GT(server->telnetPort(), 0);
        ASSERT_LT(server->telnetPort(), 32768);
        fd = Open(server->telnetPort());
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
        server->stop();
    }
    std::unique_ptr<varnix::Server> server;
    int fd = -1;
};

TEST_F(TelnetService, NegotiatesAsAHostAndKeepsTheTerminalsAnswers) {
    const std::string ask = B({255, 251, 1, 255, 251, 3, 255, 253, 24, 255, 253, 31});
    EXPECT_EQ(ReadUntil(fd, ask, 2000), ask);
    // The terminal's answers, as the control gives them.
    Send(fd, B({255, 253, 3, 255, 251, 24, 255, 251, 31, 255, 250, 31, 0, 100, 0, 30, 255, 240}));
    EXPECT_NE(
        ReadUntil(fd, B({255, 250, 24, 1, 255, 240}), 2000).find(B({255, 250, 24, 1, 255, 240})),
        std::string::npos);
    Send(fd, B({255, 250, 24, 0}) + "vt100" + B({255, 240}));
    const std::string signOn = ReadUntil(fd, "ACCESS CODE: ", 3000);
    EXPECT_NE(signOn.find("ACCESS CODE: "), std::string::npos);
    ASSERT_EQ(server->telnetSessions().size(), 1u);
    EXPECT_EQ(server->telnetSessions()[0].terminalType, "vt100");
    EXPECT_EQ(server->telnetSessions()[0].columns, 100);
    EXPECT_EQ(server->telnetSessions()[0].rows, 30);

    // Codes are taken without echo; the right pair signs on.
    Send(fd, "clin1234\r");
    const std::string afterAccess = ReadUntil(fd, "VERIFY CODE: ", 2000);
    EXPECT_EQ(afterAccess.find("clin"), std::string::npos);
    Send(fd, "CLIN!5678\r");
    const std::string menu = ReadUntil(fd, "Select option: ", 2000);
    EXPECT_EQ(menu.find("CLIN!"), std::string::npos);
    EXPECT_NE(menu.find("CLINICIAN,CASEY"), std::string::npos);
    EXPECT_EQ(server->telnetSessions()[0].signedOnDuz, "2");
    // A typed option is echoed; text that is not an option does nothing.
    Send(fd, "$(halt)2");
    const std::string echo = "\x1b[30;16H2";
    EXPECT_NE(ReadUntil(fd, echo, 2000).find(echo), std::string::npos);
}

TEST_F(TelnetService, AnIdleTerminalIsClosed) {
    bool closed = false;
    const std::string got = ReadUntil(fd, "never sent", 5000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_NE(got.find("Goodbye."), std::string::npos);
    ASSERT_TRUE([&] {
        for (int i = 0; i < zor::pace::Paced(100); ++i) {
            if (!server->telnetSessions().empty() && server->telnetSessions()[0].closed)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }());
}

} // namespace telnet_service_test_cases
