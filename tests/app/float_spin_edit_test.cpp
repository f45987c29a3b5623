// The float spin edit: reading, clamping, stepping, the characters it takes
// and the normalising of its text on Enter and on leaving the field.
#include <QFocusEvent>
#include <QLocale>

#include "app/window/float_spin_edit.h"
#include "tests/app/app_test_main.h"

namespace plumavo::test {
namespace {

// The one event sent after the typed characters; Nothing leaves the text exactly as typed, so a
// row can show what typing alone does.
enum class Then { Nothing, Leave, Enter, Up, Down };

// One table row: the bounds, the starting text set through SetText, the keys typed, the action and
// the text expected after it. The rows with Min and Max both 0 show that equal bounds turn
// clamping off.
struct SpinRow {
  const char* Name;
  double Min, Max;
  const char* Start;
  const char* Typed;
  Then Action;
  const char* Expected;
};

class FloatSpinEditTest : public ::testing::TestWithParam<SpinRow> {
 protected:
  // The default locale is switched to C so the decimal mark is '.' and no group separators appear,
  // which keeps expected texts such as "8.37" independent of the machine's locale.
  void SetUp() override {
    App();
    saved_ = QLocale();
    QLocale::setDefault(QLocale::c());
  }
  // Restores the locale saved in SetUp so later tests start with the default they had before.
  void TearDown() override { QLocale::setDefault(saved_); }
  // Sends FocusOut straight to the widget, so leaving works without showing the widget or giving
  // focus to another one.
  static void Leave(QWidget& w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &out);
  }

 private:
  QLocale saved_;
};

TEST_P(FloatSpinEditTest, TextAfterTypingAndAction) {
  const SpinRow& row = GetParam();
  FloatSpinEdit edit;
  edit.MinValue = row.Min;
  edit.MaxValue = row.Max;
  // The increment is the same for every row: Up from "8.27" gives 8.27 + 0.1 = "8.37", and Up from
  // "99.95" gives 100.05, which is clamped to Max and shows as "100".
  edit.Increment = 0.1;
  edit.SetText(row.Start);
  QTest::keyClicks(&edit, row.Typed);
  switch (row.Action) {
    case Then::Nothing: break;
    case Then::Leave: Leave(edit); break;
    case Then::Enter: QTest::keyClick(&edit, Qt::Key_Return); break;
    case Then::Up: QTest::keyClick(&edit, Qt::Key_Up); break;
    case Then::Down: QTest::keyClick(&edit, Qt::Key_Down); break;
  }
  EXPECT_EQ(edit.Text(), row.Expected);
}

// Worked rows: "250" left with Max 100 becomes "100"; empty or malformed text such as "1-2" reads
// as Min 0.1; Enter turns "007.50" into "7.5"; "1a2,x-+" keeps only "12-+", because letters and
// commas are dropped but the sign characters are kept while typing. The lambda at the end turns
// each row's Name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Rows, FloatSpinEditTest,
    ::testing::Values(SpinRow{"LeavingClampsToMaximum", 0.1, 100, "", "250", Then::Leave, "100"},
                      SpinRow{"EmptyReadsAsMinimum", 0.1, 100, "", "", Then::Leave, "0.1"},
                      SpinRow{"MalformedReadsAsMinimum", 0.1, 100, "", "1-2", Then::Leave, "0.1"},
                      SpinRow{"EqualBoundsDoNotClamp", 0, 0, "", "250", Then::Leave, "250"},
                      SpinRow{"UpAddsTheIncrement", 0, 0, "8.27", "", Then::Up, "8.37"},
                      SpinRow{"DownTakesItAway", 0, 0, "8.27", "", Then::Down, "8.17"},
                      SpinRow{"UpStopsAtMaximum", 0.1, 100, "99.95", "", Then::Up, "100"},
                      SpinRow{"EnterNormalises", 0, 0, "", "007.50", Then::Enter, "7.5"},
                      SpinRow{"LettersAndCommasAreRefused", 0, 0, "", "1a2,x-+", Then::Nothing, "12-+"},
                      SpinRow{"TypingAloneDoesNotNormalise", 0.1, 100, "", "250", Then::Nothing, "250"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With the editor disabled, typed digits and Backspace leave "1" alone, but the Up key still steps
// by 0.5. Read-only then blocks even a direct StepUp call.
TEST(FloatSpinEdit, DisabledEditorStillSteps) {
  App();
  FloatSpinEdit edit;
  edit.Increment = 0.5;
  edit.SetText("1");
  edit.SetEditorEnabled(false);
  QTest::keyClicks(&edit, "23");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Text(), "1");
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.Text(), "1.5");
  edit.SetReadOnly(true);
  edit.StepUp();
  EXPECT_EQ(edit.Text(), "1.5");
}

TEST(FloatSpinEdit, KeyPressHookAndLengthLimitDropCharacters) {
  App();
  FloatSpinEdit edit;
  edit.SetText("");
  edit.MaxLength = 3;
  // The hook gets each character by reference; setting it to a null QChar drops the key, so '-'
  // never arrives.
  edit.OnKeyPress = [](QChar& c) {
    if (c == '-') c = QChar();
  };
  int changes = 0;
  QObject::connect(&edit, &FloatSpinEdit::Change, [&] { ++changes; });
  // From "1-2345", '-' is dropped by the hook and "1", "2", "3" fill MaxLength 3, so "4" and "5"
  // are refused. Change fires once per accepted character, which gives 3.
  QTest::keyClicks(&edit, "1-2345");
  EXPECT_EQ(edit.Text(), "123");
  EXPECT_EQ(changes, 3);
  // The program's own values are never cut short.
  edit.SetValue(-12.25);
  EXPECT_EQ(edit.Text(), "-12.25");
}

}  // namespace
}  // namespace plumavo::test
