/*
 * Feeds typed bytes to HayesCommand and compares its echo and answers byte for byte. One table
 * runs whole dialogues through a single modem, so a setting made by one line is still in force for
 * the next. A second table sets up a fresh modem, gives it a line speed and asks for one result
 * code. The remaining tests cover the overlong line, the hand-over of a dial command and the
 * clean-up of a dial number. Output is collected in a string passed by pointer, while numbers to
 * dial arrive through the callback given to the constructor.
 */
#include "platform/line/HayesCommand.h"

#include <gtest/gtest.h>

#include <vector>

namespace vt {
namespace {

// The answer includes the echo as well as the result, since both go into the same output. With
// echo off only the result remains.
struct Exchange {
  std::string typed;
  std::string answer;
};

struct Dialogue {
  const char* name;
  std::vector<Exchange> steps;
};

// Drops the count of bytes that Type consumed, so it doesn't suit input that goes on after a dial
// command. The dial test calls Type itself for that reason.
std::string TypeAll(HayesCommand& modem, const std::string& typed) {
  std::string out;
  modem.Type(reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), &out);
  return out;
}

class HayesDialogue : public ::testing::TestWithParam<Dialogue> {};

// The modem is made once per dialogue, not per step, so the order of steps matters. No line in the
// table may reach the dial callback, not even ATA and ATO.
TEST_P(HayesDialogue, AnswersEachLine) {
  std::vector<std::string> dialled;
  HayesCommand modem([&](const std::string& n) { dialled.push_back(n); });
  for (const auto& step : GetParam().steps) {
    EXPECT_EQ(TypeAll(modem, step.typed), step.answer) << "typed: " << step.typed;
  }
  EXPECT_TRUE(dialled.empty());
}

const std::string kIdent = std::string("\r\n") + HayesCommand::kIdentification + "\r\n";

// Echo happens as bytes arrive, before the line is carried out: ATE0 is still echoed in full, and
// only the next line goes unechoed. ATZ after ATE0V0 shows the same from the other side, with no
// echo but already a verbose OK. In ATE0X9 the X9 fails while E0 stays in force. A/ acts without a
// CR and runs I0 again. The backspace turns ATE2 into ATE0, though the echo keeps all the typed
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, HayesDialogue,
    ::testing::Values(
        Dialogue{"Plain", {{"AT\r", "AT\r\r\nOK\r\n"}}},
        Dialogue{"LowerCase", {{"at\r", "at\r\r\nOK\r\n"}}},
        Dialogue{"NoiseBeforeAt", {{"xyAT\r", "xyAT\r\r\nOK\r\n"}, {"garbage\r", "garbage\r"}}},
        Dialogue{"EchoOff", {{"ATE0\r", "ATE0\r\r\nOK\r\n"}, {"AT\r", "\r\nOK\r\n"}}},
        Dialogue{
            "EchoBackOn",
            {{"ATE0\r", "ATE0\r\r\nOK\r\n"}, {"ATE1\r", "\r\nOK\r\n"}, {"AT\r", "AT\r\r\nOK\r\n"}}},
        Dialogue{"Numeric", {{"ATE0V0\r", "ATE0V0\r0\r"}, {"ATX9\r", "4\r"}, {"AT\r", "0\r"}}},
        Dialogue{"Quiet",
                 {{"ATQ1\r", "ATQ1\r"}, {"ATX9\r", "ATX9\r"}, {"ATQ0\r", "ATQ0\r\r\nOK\r\n"}}},
        Dialogue{"UnknownCommand",
                 {{"AT!\r", "AT!\r\r\nERROR\r\n"}, {"ATE2\r", "ATE2\r\r\nERROR\r\n"}}},
        Dialogue{"ErrorKeepsEarlierSettings",
                 {{"ATE0X9\r", "ATE0X9\r\r\nERROR\r\n"}, {"AT\r", "\r\nOK\r\n"}}},
        Dialogue{"Identification", {{"ATI\r", "ATI\r" + kIdent + "\r\nOK\r\n"}}},
        Dialogue{"RepeatLast",
                 {{"ATE0I0\r", "ATE0I0\r" + kIdent + "\r\nOK\r\n"}, {"A/", kIdent + "\r\nOK\r\n"}}},
        Dialogue{"Registers",
                 {{"ATS7=45\r", "ATS7=45\r\r\nOK\r\n"},
                  {"ATS7?\r", "ATS7?\r\r\n045\r\n\r\nOK\r\n"},
                  {"ATS0?\r", "ATS0?\r\r\n000\r\n\r\nOK\r\n"},
                  {"ATS300=1\r", "ATS300=1\r\r\nERROR\r\n"},
                  {"ATS7=256\r", "ATS7=256\r\r\nERROR\r\n"}}},
        Dialogue{"ResetRestoresProfile",
                 {{"ATE0V0S7=9\r", "ATE0V0S7=9\r0\r"},
                  {"ATZ\r", "\r\nOK\r\n"},
                  {"ATS7?\r", "ATS7?\r\r\n020\r\n\r\nOK\r\n"}}},
        Dialogue{
            "FactoryDefaults",
            {{"ATE0\r", "ATE0\r\r\nOK\r\n"}, {"AT&F\r", "\r\nOK\r\n"}, {"AT\r", "AT\r\r\nOK\r\n"}}},
        Dialogue{"InitStrings",
                 {{"AT&F&C1&D2\\N3%C0+MS=11;X4 M1 L0 H0\r",
                   "AT&F&C1&D2\\N3%C0+MS=11;X4 M1 L0 H0\r\r\nOK\r\n"}}},
        Dialogue{"Backspace", {{"ATE2\b0\r", "ATE2\b0\r\r\nOK\r\n"}, {"AT\r", "\r\nOK\r\n"}}},
        Dialogue{"LineFeedIgnored", {{"AT\n\r\n", "AT\n\r\r\nOK\r\n\n"}}},
        Dialogue{"NoCallToAnswerOrResume",
                 {{"ATA\r", "ATA\r\r\nNO CARRIER\r\n"}, {"ATO\r", "ATO\r\r\nNO CARRIER\r\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HayesCommand, OverlongLineIsAnError) {
  HayesCommand modem([](const std::string&) {});
  std::string typed = "ATE0" + std::string(300, 'L') + "\r";
  std::string out = TypeAll(modem, typed);
  // Skipping typed.size() bytes leaves just the error only if as many bytes were echoed as typed:
  // 4 + 300 + 1 = 305, the excess included.
  EXPECT_EQ(out.substr(typed.size()), "\r\nERROR\r\n");
}

TEST(HayesCommand, DialHandsOverTheNumberAndStopsAtTheLineEnd) {
  std::vector<std::string> dialled;
  HayesCommand modem([&](const std::string& n) { dialled.push_back(n); });
  std::string typed = "ATX4DT bbs.example.org:2323\rAT\r";
  std::string out;
  size_t used = modem.Type(reinterpret_cast<const uint8_t*>(typed.data()), typed.size(), &out);
  // Type stops after the CR that ends the dial line: 28 of the 31 bytes are used, and the trailing
  // AT stays with the caller.
  EXPECT_EQ(used, typed.find('\r') + 1);
  ASSERT_EQ(dialled.size(), 1u);
  EXPECT_EQ(dialled[0], "bbs.example.org:2323");
  EXPECT_EQ(out, "ATX4DT bbs.example.org:2323\r");  // the answer comes from the dial
}

// A leading T or P goes in either case, even when it touches the name, so "pdemo" becomes "demo".
// Quotes, blanks and a closing semicolon go too, while a port after the colon stays.
TEST(HayesCommand, DialNumberDropsModifiersAndDecoration) {
  EXPECT_EQ(HayesCommand::DialNumber("T example.org:23 ;"), "example.org:23");
  EXPECT_EQ(HayesCommand::DialNumber("pdemo"), "demo");
  EXPECT_EQ(HayesCommand::DialNumber("\"host.net\""), "host.net");
  EXPECT_EQ(HayesCommand::DialNumber("T\"host.net:99\""), "host.net:99");
  EXPECT_EQ(HayesCommand::DialNumber(""), "");
}

struct ReportCase {
  const char* setup;
  HayesResult result;
  uint32_t speed;
  const char* text;
};

class HayesReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(HayesReport, FormatsAsSettingsSay) {
  HayesCommand modem([](const std::string&) {});
  // The answer to the setup line is thrown away here, so out below holds nothing but the report.
  TypeAll(modem, std::string("ATE0") + GetParam().setup + "\r");
  modem.SetLineSpeed(GetParam().speed);
  std::string out;
  modem.Report(GetParam().result, &out);
  EXPECT_EQ(out, GetParam().text);
}

// X0 narrows the codes: a connect loses its speed and becomes 1 instead of 12, and busy is
// reported as NO CARRIER. Q1 silences the report altogether. S3=10S4=13 swaps the two line-end
// characters, so the frame around OK turns from CR LF into LF CR.
INSTANTIATE_TEST_SUITE_P(
    Table, HayesReport,
    ::testing::Values(ReportCase{"", HayesResult::kConnect, 38400, "\r\nCONNECT 38400/ARQ/V42\r\n"},
                      ReportCase{"X0", HayesResult::kConnect, 38400, "\r\nCONNECT\r\n"},
                      ReportCase{"V0", HayesResult::kConnect, 9600, "12\r"},
                      ReportCase{"V0X0", HayesResult::kConnect, 9600, "1\r"},
                      ReportCase{"", HayesResult::kBusy, 9600, "\r\nBUSY\r\n"},
                      ReportCase{"X0", HayesResult::kBusy, 9600, "\r\nNO CARRIER\r\n"},
                      ReportCase{"V0", HayesResult::kBusy, 9600, "7\r"},
                      ReportCase{"", HayesResult::kNoAnswer, 9600, "\r\nNO ANSWER\r\n"},
                      ReportCase{"V0", HayesResult::kNoCarrier, 9600, "3\r"},
                      ReportCase{"Q1", HayesResult::kConnect, 9600, ""},
                      ReportCase{"S3=10S4=13", HayesResult::kOk, 9600, "\n\rOK\n\r"}));

}  // namespace
}  // namespace vt
