// The host on real file descriptors: the in-process connection and the TCP server.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "hostsim/HostSimServe.h"

namespace hostsim {
namespace {

// Reads from fd until `want` has been seen or 5 real seconds passed (a failure only).
std::string ReadUntil(int fd, const std::string& want) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The search runs over all the bytes so far, so a marker split between two reads is still found.
  // Bytes that arrive behind the marker in the same read are returned too.
  while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // The short wait of 100 ms lets the loop look at its deadline again when nothing arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    // End of file or an error ends the wait early, and the caller's check then sees what had come.
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  return got;
}

void Write(int fd, const std::string& s) {
  // A partial write counts as a failure; it is not continued.
  ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size()));
}

TEST(HostSimServe, InProcessConnectionAnswersLikeTheBoard) {
  int fd = HostSimConnectInProcess();
  ASSERT_GE(fd, 0);
  EXPECT_THAT(ReadUntil(fd, "ge #"), ::testing::HasSubstr("Select language #"));
  Write(fd, "\033[0t\b\b\b\b");
  EXPECT_THAT(ReadUntil(fd, "\x02"), ::testing::EndsWith("\x01ORV145a\x02"));
  close(fd);
}

TEST(HostSimServe, TcpServerShowsThePreLoginScreenToAPlainClient) {
  std::string why;
  // Port 0 lets the system pick a free port, which getsockname then tells the client.
  int listener = HostSimListenTcp("127.0.0.1", 0, &why);
  ASSERT_GE(listener, 0) << why;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  // The host needs its own thread because this one plays the client and blocks in its reads.
  std::thread server([listener] {
    int fd = accept(listener, nullptr, nullptr);
    ServeOptions options;
    options.telnet = true;
    if (fd >= 0) HostSimServeFd(fd, options);
  });
  int client = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::string screen = ReadUntil(client, "? ");
  EXPECT_THAT(screen, ::testing::HasSubstr("\033[2J"));
  EXPECT_THAT(screen, ::testing::HasSubstr("ge #"));
  EXPECT_EQ(screen.find('\xFF'), std::string::npos);  // no telnet forced on a plain client
  // A telnet client's binary request is accepted.
  Write(client, std::string("\xFF\xFD\x00", 3));
  // The length 3 is given because the last byte is NUL, which would otherwise end the string
  // early.
  EXPECT_EQ(ReadUntil(client, std::string("\xFF\xFB\x00", 3)), std::string("\xFF\xFB\x00", 3));
  // The client closes before the join, since the thread is still serving this connection until
  // then.
  close(client);
  server.join();
  close(listener);
}

TEST(HostSimServe, ListenReportsABadAddress) {
  std::string why;
  // The bad address must come back as -1 with the address quoted in the reason.
  EXPECT_EQ(HostSimListenTcp("not-an-address", 2323, &why), -1);
  EXPECT_THAT(why, ::testing::HasSubstr("not-an-address"));
}

}  // namespace
}  // namespace hostsim
