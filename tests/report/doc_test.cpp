/*
 * Checks the documentation report both as a log file and as a printer job. DocTest opens a log on
 * a temporary file, the report functions write to it, and Lines() closes it and returns its text
 * line by line. The printer test registers a sink that keeps the job in memory and then looks for
 * control codes at their places.
 */
#include "report/doc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/run.h"
#include "report/log.h"
#include "report/log_state.h"
#include "support/temp_dir.h"

namespace kl {
namespace {

// A line end at the very end adds no empty line, and text without one is marked so that a
// comparison fails. For example, "a", two line ends and "b" give "a", "" and "b<no line end>".
std::vector<std::string> SplitCrLf(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(s.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(s.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class DocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file name must be in the settings before OpenLog is called.
    run.settings.LogFile = file_;
    OpenLog(run, false);
  }
  std::vector<std::string> Lines() {
    // Closing first puts the file in its final state, so a test calls this once, after its last
    // output.
    CloseLog(run);
    std::ifstream in(file_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return SplitCrLf(ss.str());
  }
  // The second source covers the edges of the layout: an empty title, a count that fills all five
  // places, and a submitter of 38 characters that is cut to 26, "Joseph Brandt of Saint Lou".
  DocHeading Heading() {
    DocHeading h;
    h.Title1 = "Miller family research";
    h.Title2 = "";
    h.Submitter1 = "Anna Miller";
    h.Submitter2 = "Joseph Brandt of Saint Louis, Missouri";
    h.NumNames1 = 1234;
    h.NumIndiv1 = 567;
    h.NumMarr1 = 89;
    h.NumNote1 = 0;
    h.NumNames2 = 12;
    h.NumIndiv2 = 32000;
    h.NumMarr2 = 7;
    h.NumNote2 = 456;
    h.Date = "01-15-2024";
    return h;
  }
  test::TempDir tmp_{"kl_doc"};
  // Must stay below tmp_, which has to exist before it can name a file.
  const std::string file_ = tmp_.file("doc.log");
  kl::Run run;
};

TEST_F(DocTest, PtTotalsWritesTheHeadingAndLegend) {
  PtTotals(run, Heading());
  std::vector<std::string> expected = {
      "                         KINLOOM DOCUMENTATION             01-15-2024",
      "*******************************************************************************",
      "",
      "  Miller family research                                                      ",
      "",
      "Title : Miller family research         Title :                                ",
      "Submitter : Anna Miller                Submitter : Joseph Brandt of Saint Lou ",
      " 1234 Name Entries                        12 Name Entries                     ",
      "  567 RIN Entries                      32000 RIN Entries                      ",
      "   89 MRIN Entries                         7 MRIN Entries                     ",
      "    0 Note Segments                      456 Note Segments                    ",
      "",
      "╔══════════════════════════════════════════════════════════════════════════════╗",
      "║                        LEGEND for this DOCUMENT FILE                         ║",
      "║                                                                              ║",
      "║ Cross-referenced RIN #'s & MRIN #'s format, Source #1 <=X=> Source #2 & Name ║",
      "║ Compared RIN #'s and MRIN #'s use format Source #1 <Comp> Source #2  & Name  ║",
      "║ Need to Add individuals & Marriages are Source #2 RIN #'s and MRIN #'s       ║",
      "║                                                                              ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
      "",
  };
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines, expected);
  // Stops the test if the report is too short, so that the next line cannot read past the end.
  ASSERT_GT(lines.size(), 3u);
  EXPECT_EQ(lines[3].size(), 78u);  // an empty second title keeps its blank field
}

TEST_F(DocTest, PtTotalsIsTraced) {
  run.settings.DebugFlag = 1;
  // The trace lines name this routine as the caller, with > on entry and < on return, and must
  // enclose the whole report.
  run.CurrentRoutine = "VRK Main";
  PtTotals(run, Heading());
  std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines.front(), "DeBug:  VRK Main > PtTotals");
  EXPECT_EQ(lines.back(), "DeBug:  VRK Main < PtTotals");
}

TEST(DocPrinter, PtTotalsSendsThePrinterCodesFirstAndAroundTheTitles) {
  struct Capture : LogPrinter {
    std::string job;
    bool ready(std::string&) override { return true; }
    bool print(std::string_view j, std::string&) override {
      // The view is copied, since the text behind it need not outlive the call.
      job = j;
      return true;
    }
  };
  // Shared ownership lets the test read the job after the log has been closed.
  auto printer = std::make_shared<Capture>();
  kl::Run run;
  // The sink is in place before OpenLog, and the file name PRN directs the report to it.
  SetPrinterSink(run, printer);
  run.settings.LogFile = "PRN";
  OpenLog(run, false);
  DocHeading h;
  h.Title1 = "T1";
  h.Title2 = "T2";
  h.Date = "12-31-1999";
  PtTotals(run, h);
  CloseLog(run);

  const std::string& job = printer->job;
  EXPECT_EQ(job.substr(0, 3),
            "\x1B"
            "N"
            "\x04");
  // The heading starts right behind the three code bytes, with no line end between them, so its 25
  // leading blanks match those in the file.
  EXPECT_EQ(job.substr(3, 26), std::string(25, ' ') + "K");
  const std::string stars = std::string(79, '*') + "\r\n";
  const std::string underlineOn = std::string(
                                      "\x1B"
                                      "-"
                                      "\x01") +
                                  "\r\n";
  // The zero byte is added as a character, because a string built from a literal would end at it.
  const std::string underlineOff = std::string(
                                       "\x1B"
                                       "-") +
                                   '\0' + "\r\n";
  size_t on = job.find(stars + underlineOn + "  T1 ");
  ASSERT_NE(on, std::string::npos);
  // The search starts at the position of the first match, which proves that underlining is
  // switched off after the titles and not before.
  size_t off = job.find("\r\n" + underlineOff + "Title : T1 ", on);
  EXPECT_NE(off, std::string::npos);
  EXPECT_NE(job.find("\xC9\xCD\xCD"), std::string::npos);  // raw PC bytes for the box
  // A form feed ends the report, still followed by a line end.
  EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n");
}

TEST_F(DocTest, PrtText2DocFileFoldsAndIndents) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Short note", 14, {"Short note  ", ""}},
      {"one two three four five six seven",
       12,
       {"one two   ", "  three four  ", "  five six    ", "  seven       ", ""}},
      {"abcdefghijklmnop", 6, {"abcd", "  efghij", "  klmnop", ""}},  // no blank: cut hard
  };
  // The first line of a text is folded to the width less 2, and later lines get the full width
  // behind two blanks. With width 12 that gives lines of 10 and then 14 characters. An empty line
  // closes each text.
  for (const Case& c : cases) {
    // A copy is passed because the function empties the string it is given.
    std::string text = c.text;
    PrtText2DocFile(run, text, c.width);
    EXPECT_TRUE(text.empty());
  }
  // All cases write to the same log, so the expected lines are joined in the order of the cases.
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  EXPECT_EQ(Lines(), expected);
}

TEST_F(DocTest, DocDateHasMonthDayYear) {
  // The date is today's, so just its shape can be checked: ten characters with dashes at 2 and 5,
  // as in 01-15-2024.
  std::string d = DocDate();
  ASSERT_EQ(d.size(), 10u);
  EXPECT_EQ(d[2], '-');
  EXPECT_EQ(d[5], '-');
}

}  // namespace
}  // namespace kl
