#include <gtest/gtest.h>

#include "hostsim/Telnet.h"

namespace hostsim {
namespace {

using namespace std::string_literals;

std::string In(TelnetFilter& t, const std::string& bytes, std::string* reply) {
  return t.Input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reply);
}

TEST(HostSimTelnet, NegotiatesBinaryOnceAndRefusesTheRest) {
  TelnetFilter t;
  std::string reply;
  EXPECT_EQ(In(t,
               "\xFF\xFD\x00"
               "a\xFF\xFB\x00"
               "b"s,
               &reply),
            "ab");
  EXPECT_EQ(reply, "\xFF\xFB\x00\xFF\xFD\x00"s);  // WILL, DO binary
  reply.clear();
  In(t, "\xFF\xFD\x00\xFF\xFB\x00"s, &reply);  // repeated: no answer, no loop
  EXPECT_EQ(reply, "");
  In(t, "\xFF\xFD\x18", &reply);  // terminal type: refused
  EXPECT_EQ(reply, "\xFF\xFC\x18");
}

TEST(HostSimTelnet, DataByteFFAndSubnegotiations) {
  TelnetFilter t;
  std::string reply;
  // Split across reads: the IAC waits for its partner.
  EXPECT_EQ(In(t, "x\xFF", &reply), "x");
  EXPECT_EQ(In(t, "\xFFy", &reply), "\xFFy");
  EXPECT_EQ(In(t, "\xFF\xFA\x18\x01\xFF\xF0z\xFF\xF1", &reply), "z");
  EXPECT_EQ(TelnetFilter::Escape("a\xFF"), "a\xFF\xFF");
}

}  // namespace
}  // namespace hostsim
