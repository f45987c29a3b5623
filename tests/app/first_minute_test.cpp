// What a new user meets in the first minute: the side panel's start state,
// the arrow keys reaching the shapes, the file an export writes, the number
// fields' warnings. Everything is driven through the real window and checked
// on what the user would see: the panel, the shapes, the file on disk.
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/commands/dialog_commands.h"
#include "app/commands/file_commands.h"
#include "app/dialogs/background_dialog.h"
#include "app/dialogs/canvas_size_dialog.h"
#include "app/dialogs/gradient_dialog.h"
#include "app/dialogs/image_quality_dialog.h"
#include "app/dialogs/new_project_dialog.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/tips_dialog.h"
#include "app/dialogs/video_compression_dialog.h"
#include "app/window/float_spin_edit.h"
#include "app/window/number_edit.h"
#include "app/window/widgets.h"
#include "tests/app/app_test_main.h"
#include "tests/support/expire_timer.h"

namespace plumavo::test {
namespace {

// --- Start state of the side panel -------------------------------------------

struct PanelState {
  // One snapshot of the side-panel controls that Panel() reads. The defaulted == compares it field
  // by field, and the operator<< below is what gtest prints when two snapshots differ.
  BgrColor Color;
  bool Diffusing;
  // Category is the brush style list's row, Brush the brush list's row and Opacity the opacity
  // slider's value, in the order Panel() fills them.
  int Depth, Category, Brush, BlendMode, Opacity;
  friend bool operator==(const PanelState&, const PanelState&) = default;
};

// The colour is printed in hex, then std::dec switches back so the remaining ints print in
// decimal.
std::ostream& operator<<(std::ostream& os, const PanelState& s) {
  return os << "colour " << std::hex << s.Color << std::dec << ", diffusing " << s.Diffusing << ", depth " << s.Depth
            << ", category " << s.Category << ", brush row " << s.Brush << ", blend " << s.BlendMode << ", opacity "
            << s.Opacity;
}

// Black, not diffusing, depth 1, first row of the style, brush and blend lists, and opacity 255.
// The values follow PanelState's field order, so reordering the struct changes their meaning.
constexpr PanelState kStartPanel{0x000000, false, 1, 0, 0, 0, 255};

// Runs against the real main window. The using-declarations make prompts, ViewArea and window
// public, so the lambdas in the parameter tables can reach them through a FirstMinuteTest&.
class FirstMinuteTest : public WindowTest {
 public:
  using WindowTest::prompts;
  using WindowTest::ViewArea;
  using WindowTest::window;
  // Reads the seven panel values in brace order, which must match PanelState's field order, or the
  // comparison silently checks the wrong controls.
  PanelState Panel() const {
    return {window->colorSwatch->Color(),         window->diffusingCheck->isChecked(),
            window->diffusingDepthField->value(), window->brushStyleList->currentIndex(),
            window->brushList->currentIndex(),    window->blendingModeList->currentIndex(),
            window->brushOpacitySlider->value()};
  }
  // Gives the selected Sub-Shape settings unlike the start state, through the
  // panel as a user would.
  void ChangeSelectedShapeThroughThePanel() {
    // Colour, blend mode and brush are each pushed to the selected shape with ApplySetting after
    // their control changes. The diffusing click and the slider are set with no ApplySetting call.
    window->colorSwatch->SetColor(0x00FF00);
    window->ApplySetting(ShapeSetting::Color);
    window->diffusingCheck->click();
    window->brushOpacitySlider->setValue(90);
    window->blendingModeList->setCurrentIndex(4);
    window->ApplySetting(ShapeSetting::BlendingMode);
    // The style row is changed first and the brush list refilled with FillBrushList before the
    // brush setting is applied.
    window->brushStyleList->setCurrentIndex(2);
    window->FillBrushList(-1);
    window->ApplySetting(ShapeSetting::Brush);
    // As an ASSERT in a void helper, a failure returns only from this helper; the calling test
    // carries on after it.
    ASSERT_NE(Panel(), kStartPanel);
  }
  // The control that would take a key press, if any: the window itself does
  // not count as a control.
  QWidget* FocusedControl() const {
    // Gives nullptr both when nothing has focus and when the window itself has it. Callers compare
    // with nullptr to mean no control would take a key press.
    QWidget* f = QApplication::focusWidget();
    return f == window.get() ? nullptr : f;
  }
  // The window loses and regains the activation, as when a dialog closes.
  void Reactivate() {
    // Clearing the active window first makes the second call a real change, so the window goes
    // through deactivation and activation. processEvents then delivers those events before the
    // test goes on.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  void Key(QEvent::Type type, int key, bool autoRepeat = false) {
    // The key goes where Qt would send it: the focus widget, or the window when nothing has focus.
    // sendEvent delivers it synchronously, so its effect is visible when Key returns.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    // No modifiers and no text. Only autoRepeat varies, which HeldKeyTest uses to mark presses and
    // releases as repeats.
    QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &e);
  }
  Vertex VertexAt(int i) const { return window->project.VertexAt(i); }

  // Folder for saved and exported files. gtest builds a fresh fixture for each test, so each test
  // starts with an empty folder.
  QTemporaryDir dir;
};

// One way of reaching the state under test. Name becomes the test name's suffix, and Reach drives
// the window there before the checks.
struct StartRow {
  const char* Name;
  void (*Reach)(FirstMinuteTest&);
};

class StartStateTest : public FirstMinuteTest, public ::testing::WithParamInterface<StartRow> {
 public:
  void DrawAndChangeTheLastShape() {
    DrawThreeShapes();
    ChangeSelectedShapeThroughThePanel();
  }
  // Answers are queued before the trigger because the scripted prompter hands them out in order
  // while FileNew runs: No to the question, then true for the dialog that follows.
  void NewProject() {
    prompts->Questions.push_back(PromptAnswer::No);  // discard the drawing
    prompts->Dialogs.push_back([](QDialog&) { return true; });
    window->Action(CommandId::FileNew)->trigger();
  }
  void SaveThenOpen() {
    const QString file = dir.filePath("first.plv");
    // Selection is cleared before the first save; the comment further down relies on the panel
    // keeping the last shape's settings after this.
    window->Action(CommandId::EditSelectNone)->trigger();
    prompts->FileNames.push_back(file);
    // Save As takes the queued path of first.plv, and the ASSERT confirms the file was written.
    window->Action(CommandId::FileSaveAs)->trigger();
    ASSERT_TRUE(QFile::exists(file));
    // Working on under another name; deselecting left the last shape's
    // settings in the panel.
    prompts->FileNames.push_back(dir.filePath("second.plv"));
    window->Action(CommandId::FileSaveAs)->trigger();
    // Guards the test's meaning: the panel must still differ from the start state here, so that
    // only the open can be what resets it.
    ASSERT_NE(Panel(), kStartPanel);
    prompts->FileNames.push_back(file);
    // Open takes the queued path of first.plv. Nine vertices are the three triangles saved there,
    // three vertices each.
    window->Action(CommandId::FileOpen)->trigger();
    ASSERT_TRUE(prompts->Log.contains("open: Open Project File")) << prompts->Log.join("\n").toStdString();
    // Every queued answer was used, so no prompt was left waiting and none was skipped.
    ASSERT_TRUE(Unanswered().isEmpty()) << prompts->Log.join("\n").toStdString();
    ASSERT_EQ(window->project.VertexCount, 9);
    ASSERT_FALSE(prompts->Log.join(" ").contains("error")) << prompts->Log.join("\n").toStdString();
  }
};

TEST_P(StartStateTest, PanelIsInItsStartStateAndTheNextShapeIsBlack) {
  GetParam().Reach(*this);
  EXPECT_EQ(Panel(), kStartPanel);
  EXPECT_EQ(FocusedControl(), nullptr) << "a control keeps the focus";
  EXPECT_FALSE(window->Action(CommandId::EditUndo)->isEnabled());
  // The next Sub-Shape drawn takes the panel's settings: black, Normal.
  const int before = window->project.VertexCount;
  // When the project is empty, a first triangle is drawn, so the shape checked is never the only
  // shape.
  if (before == 0) DrawTriangle({20, 20}, {460, 20}, {20, 340});
  DrawTriangle({100, 200}, {200, 200}, {100, 300});
  // Three vertices per shape. After the open there are 9 vertices; one more triangle makes 12, and
  // newest = 12 / 3 - 1 = 3, the fourth shape's index.
  const int32_t newest = window->project.VertexCount / 3 - 1;
  const auto& shape = window->project.AffineShapes[size_t(newest)];
  EXPECT_EQ(shape.Color, 0x000000u);
  EXPECT_EQ(shape.BlendingMode, 0);
  EXPECT_EQ(shape.BrushOpacity, 255);
  EXPECT_FALSE(shape.Diffusing);
}

INSTANTIATE_TEST_SUITE_P(After, StartStateTest,
                         ::testing::Values(StartRow{"StartUp", [](FirstMinuteTest&) {}},
                                           StartRow{"FileNew",
                                                    [](FirstMinuteTest& t) {
                                                      // These rows run only in StartStateTest, so the
                                                      // FirstMinuteTest& passed in is that fixture, and
                                                      // the downcast reaches its helpers.
                                                      auto& s = static_cast<StartStateTest&>(t);
                                                      s.DrawAndChangeTheLastShape();
                                                      s.NewProject();
                                                    }},
                                           StartRow{"FileOpen",
                                                    [](FirstMinuteTest& t) {
                                                      auto& s = static_cast<StartStateTest&>(t);
                                                      s.DrawAndChangeTheLastShape();
                                                      s.SaveThenOpen();
                                                    }}),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return std::string(info.param.Name); });

TEST_F(FirstMinuteTest, CanvasStyleListShowsEightRowsAndScrolls) {
  QComboBox* list = window->canvasStyleList;
  // processEvents lets the popup open and take its geometry before it is measured.
  list->showPopup();
  QApplication::processEvents();
  QWidget* popup = list->view()->window();
  const int rowHeight = list->view()->sizeHintForRow(0);
  EXPECT_GT(list->count(), 8);
  // The bound is nine row heights plus 12 pixels of slack. With rowHeight 20 it is 192, so about
  // eight rows fit while a list longer than that must scroll.
  EXPECT_LE(popup->height(), rowHeight * 9 + 12) << "the whole list of " << list->count() << " rows opens";
  // Closes the popup so it does not stay open into the fixture's teardown.
  list->hidePopup();
}

// --- Focus and the arrow keys ------------------------------------------------------

struct FocusRow {
  const char* Name;
  // Runs after the three shapes are drawn and before focus and keys are checked.
  void (*Before)(FirstMinuteTest&);
};

class ArrowKeysTest : public FirstMinuteTest, public ::testing::WithParamInterface<FocusRow> {};

TEST_P(ArrowKeysTest, MoveTheSelectedShapeAndSpaceOpensNothing) {
  // Vertex 6 is the first vertex of the third shape (shapes 0 to 2, three vertices each).
  DrawThreeShapes();  // the last one stays selected
  GetParam().Before(*this);
  // gtest builds the message only on failure, when FocusedControl() is non-null, so className is
  // called only then.
  EXPECT_EQ(FocusedControl(), nullptr) << "focus on " << FocusedControl()->metaObject()->className();
  const Vertex before = VertexAt(6);
  Key(QEvent::KeyPress, Qt::Key_Right);
  Key(QEvent::KeyRelease, Qt::Key_Right);
  // A single Right press and release moves the selected shape's vertex by exactly one in X.
  EXPECT_EQ(VertexAt(6).X, before.X + 1);
  const int logged = int(prompts->Log.size());
  Key(QEvent::KeyPress, Qt::Key_Space);
  Key(QEvent::KeyRelease, Qt::Key_Space);
  // An unchanged log length means Space opened no prompt or dialog. Log.last() is read only on
  // failure, when the log has grown.
  EXPECT_EQ(int(prompts->Log.size()), logged) << prompts->Log.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(After, ArrowKeysTest,
                         ::testing::Values(FocusRow{"DrawingAtStartUp", [](FirstMinuteTest&) {}},
                                           FocusRow{"TheWindowIsActivatedAgain",
                                                    [](FirstMinuteTest& t) { t.Reactivate(); }},
                                           FocusRow{"AClickOnTheCanvasNextToTheShapes",
                                                    [](FirstMinuteTest& t) {
                                                      // A click on the grey area around the picture.
                                                      QTest::mouseClick(t.ViewArea()->viewport(), Qt::LeftButton,
                                                                        Qt::NoModifier, QPoint(2, 2));
                                                    }},
                                           FocusRow{"AButtonOfThePanelIsClicked",
                                                    [](FirstMinuteTest& t) {
                                                      // Two clicks leave the check box as it was, so only
                                                      // the focus a click may leave behind is under test.
                                                      QTest::mouseClick(t.window->diffusingCheck, Qt::LeftButton);
                                                      QTest::mouseClick(t.window->diffusingCheck, Qt::LeftButton);
                                                    }}),
                         [](const ::testing::TestParamInfo<FocusRow>& info) { return std::string(info.param.Name); });

// A held key repeats as release-press pairs, marked as repeats or, on a busy
// machine, not: either way the hold is one undo step. Two taps with a pause
// between them are two.
struct HoldRow {
  const char* Name;
  // Sets autoRepeat on every event between the first press and the last release.
  bool MarkedAsRepeat;
  bool PauseOutlastsTheRelease;  // between the pairs
  // One press, five release-press pairs and a final release make six Down steps, so the Y offset
  // starts at 6.
  int UndoneSteps;               // of the 6 after one Undo
};

class HeldKeyTest : public FirstMinuteTest, public ::testing::WithParamInterface<HoldRow> {};

TEST_P(HeldKeyTest, HoldIsOneUndoStep) {
  const HoldRow& r = GetParam();
  DrawThreeShapes();
  const Vertex before = VertexAt(6);
  // Only the first press and the last release are unmarked, as with a real key hold.
  Key(QEvent::KeyPress, Qt::Key_Down);
  for (int i = 0; i < 5; ++i) {
    Key(QEvent::KeyRelease, Qt::Key_Down, r.MarkedAsRepeat);
    if (r.PauseOutlastsTheRelease) {
      // ExpireNow fires the pending release timer at once, so the next press arrives after the
      // release has taken effect, as after a real pause. A false result means no release was being
      // held back.
      ASSERT_TRUE(ExpireNow(ArrowReleaseTimer())) << "the release was not pending";
    }
    Key(QEvent::KeyPress, Qt::Key_Down, r.MarkedAsRepeat);
  }
  Key(QEvent::KeyRelease, Qt::Key_Down);
  EXPECT_EQ(VertexAt(6).Y, before.Y + 6);
  // Fires the timer for the final release too, so that step is complete before Undo runs.
  ExpireNow(ArrowReleaseTimer());
  window->Action(CommandId::EditUndo)->trigger();
  // Worked example: in the held rows Undo takes back all 6 steps, leaving before.Y. In the tap row
  // it takes back one, leaving before.Y + 5.
  EXPECT_EQ(VertexAt(6).Y, before.Y + 6 - r.UndoneSteps) << "undo took back the wrong part of the hold";
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldKeyTest,
                         ::testing::Values(HoldRow{.Name = "RepeatsMarkedAsSuch",
                                                   .MarkedAsRepeat = true,
                                                   .PauseOutlastsTheRelease = false,
                                                   .UndoneSteps = 6},
                                           HoldRow{.Name = "RepeatsLookingLikeTaps",
                                                   .MarkedAsRepeat = false,
                                                   .PauseOutlastsTheRelease = false,
                                                   .UndoneSteps = 6},
                                           HoldRow{.Name = "TapsWithPausesBetween",
                                                   .MarkedAsRepeat = false,
                                                   .PauseOutlastsTheRelease = true,
                                                   .UndoneSteps = 1}),
                         [](const ::testing::TestParamInfo<HoldRow>& info) { return std::string(info.param.Name); });

// The depth field is the one text a user types into: while it has the focus
// the arrows step it, and a move over the picture hands them back.
TEST_F(FirstMinuteTest, DepthFieldTakesTheArrowsOnlyWhileBeingEdited) {
  DrawThreeShapes();
  // Diffusing is switched on before the depth field is clicked.
  window->diffusingCheck->click();
  QTest::mouseClick(window->diffusingDepthField->lineEdit(), Qt::LeftButton);
  // Focus lands on the line edit's focus proxy when it has one, otherwise on the depth field
  // itself.
  ASSERT_EQ(FocusedControl(), window->diffusingDepthField->lineEdit()->focusProxy() != nullptr
                                  ? window->diffusingDepthField->lineEdit()->focusProxy()
                                  : static_cast<QWidget*>(window->diffusingDepthField));
  const Vertex before = VertexAt(6);
  Key(QEvent::KeyPress, Qt::Key_Up);
  Key(QEvent::KeyRelease, Qt::Key_Up);
  // Depth starts at 1 (kStartPanel), so one Up gives 2 while the selected shape stays put.
  EXPECT_EQ(window->diffusingDepthField->value(), 2);
  EXPECT_EQ(VertexAt(6).Y, before.Y);
  // Moving the mouse over the view at (470, 350) is what hands the arrows back. After it, Up moves
  // vertex 6 up by one.
  QTest::mouseMove(View(), QPoint(470, 350));
  Key(QEvent::KeyPress, Qt::Key_Up);
  Key(QEvent::KeyRelease, Qt::Key_Up);
  EXPECT_EQ(VertexAt(6).Y, before.Y - 1);
}

// --- Export: the file type the user chose --------------------------------------

struct ExportRow {
  const char* Name;
  int FilterIndex;  // 1 BMP, 2 JPEG, 3 GIF, 4 PNG, 5 TIF, 6 TGA, 7 PPM
  // Typed is the name given to the save box, Written is the name expected on disk, and Magic is
  // the file's expected first bytes. A row with no magic bytes checks only that the named file
  // exists and is alone.
  const char* Typed;
  const char* Written;
  QByteArray Magic;
};

class ExportTypeTest : public FirstMinuteTest, public ::testing::WithParamInterface<ExportRow> {};

TEST_P(ExportTypeTest, FilterOrTypedExtensionDecidesTheFormat) {
  const ExportRow& r = GetParam();
  DrawThreeShapes();
  // The filter index and file name are queued first, then two dialog acceptances, and are consumed
  // in that order during the export.
  prompts->FilterIndexes.push_back(r.FilterIndex);
  prompts->FileNames.push_back(dir.filePath(r.Typed));
  prompts->Dialogs.push_back([](QDialog&) { return true; });  // the size: the project's own
  prompts->Dialogs.push_back([](QDialog&) { return true; });  // JPEG quality, when asked
  window->Action(CommandId::FileExport)->trigger();
  QFile f(dir.filePath(r.Written));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << r.Written << " was not written; folder has "
                                           << QDir(dir.path()).entryList(QDir::Files).join(", ").toStdString();
  EXPECT_TRUE(f.read(r.Magic.size()) == r.Magic) << r.Written << " is not in the expected format";
  // Exactly one file, so the export did not also write a copy under another extension.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExportTypeTest,
    ::testing::Values(ExportRow{"NameWithoutExtensionTakesThePngFilter", 4, "first", "first.png", "\x89PNG"},
                      ExportRow{"NameWithoutExtensionTakesTheJpegFilter", 2, "photo", "photo.jpg", "\xFF\xD8\xFF"},
                      ExportRow{"TypedPngWinsOverTheBmpFilter", 1, "pic.png", "pic.png", "\x89PNG"},
                      ExportRow{"TypedTiffInCapitalsWinsOverTheGifFilter", 3, "scan.TIFF", "scan.TIFF", "II*"},
                      ExportRow{"UnknownExtensionGetsTheFiltersOneAdded", 6, "notes.txt", "notes.txt.tga", ""},
                      ExportRow{"BmpFilterWritesBmp", 1, "plain", "plain.bmp", "BM"},
                      ExportRow{"PpmFilterWritesPpm", 7, "grid", "grid.ppm", "P6"}),
    [](const ::testing::TestParamInfo<ExportRow>& info) { return std::string(info.param.Name); });

// --- Number fields ---------------------------------------------------------------------

// Records what the field showed at the moment the warning appeared.
class WarningWitness : public ScriptedPrompter {
 public:
  // Called from inside Warning, so Seen holds the field's text while the warning is up, before
  // anything repairs it.
  std::function<QString()> Look;
  QStringList Seen;
  void Warning(const QString& text) override {
    ScriptedPrompter::Warning(text);
    // Each warning adds one entry once Look is set. Warnings before that are logged by the base
    // class but not recorded here.
    if (Look) Seen << Look();
  }
};

// The New dialog as it opens, with `text` typed over its width.
void TypeWidth(NewProjectDialog& dialog, const char* text) {
  // Presets the width to 480, the value the tests expect back after a rejected entry.
  dialog.Preset(480, 360);
  dialog.show();
  // Activation, focus and select-all make keyClicks replace the whole preset text instead of
  // appending to it.
  QApplication::setActiveWindow(&dialog);
  dialog.widthField->setFocus();
  dialog.widthField->lineEdit()->selectAll();
  QTest::keyClicks(dialog.widthField->lineEdit(), text);
}

struct NumberRow {
  const char* Name;
  const char* Typed;
  const char* AfterWarning;
};

class NumberFieldTest : public ::testing::TestWithParam<NumberRow> {};

TEST_P(NumberFieldTest, WarningShowsTheTextAsTyped) {
  // App() runs before any widget is built in this test.
  App();
  const NumberRow& r = GetParam();
  WarningWitness prompts;
  NewProjectDialog dialog([&prompts]() -> Prompter& { return prompts; });
  TypeWidth(dialog, r.Typed);
  // Look is set only after typing, so only the warning triggered by OK is recorded.
  prompts.Look = [&] { return dialog.widthField->lineEdit()->text(); };
  QTest::mouseClick(dialog.okButton, Qt::LeftButton);
  // Exactly one warning for one OK click.
  ASSERT_EQ(prompts.Seen.size(), 1) << prompts.Log.join("\n").toStdString();
  EXPECT_EQ(prompts.Seen.front().toStdString(), r.Typed);
  // After the warning the field holds the preset 480 again, fully selected, and the dialog stays
  // open.
  EXPECT_EQ(dialog.widthField->lineEdit()->text().toStdString(), r.AfterWarning);
  EXPECT_EQ(dialog.widthField->lineEdit()->selectedText(), dialog.widthField->lineEdit()->text());
  EXPECT_TRUE(dialog.isVisible());
}

// 5000 is too large and 3 too small; both are expected to fall back to the preset 480.
INSTANTIATE_TEST_SUITE_P(Rows, NumberFieldTest,
                         ::testing::Values(NumberRow{"TooLarge", "5000", "480"}, NumberRow{"TooSmall", "3", "480"}),
                         [](const ::testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.Name); });

// Left for OK and then for another button without pressing OK, the field
// is put right all the same.
TEST(NumberFieldRepair, HappensWhenTheFocusMovesOnPastOk) {
  App();
  ScriptedPrompter prompts;
  NewProjectDialog dialog([&prompts]() -> Prompter& { return prompts; });
  TypeWidth(dialog, "5000");
  // With focus only on OK, the typed 5000 must still be there, so an OK click would warn about
  // what was typed.
  dialog.okButton->setFocus();
  EXPECT_EQ(dialog.widthField->lineEdit()->text(), "5000") << "repaired before OK could show it";
  // Moving on to Cancel without pressing OK is what restores 480.
  dialog.cancelButton->setFocus();
  EXPECT_EQ(dialog.widthField->lineEdit()->text(), "480") << "left unrepaired";
}

TEST(FloatSpinEditFocus, KeyboardFocusSelectsAllText) {
  App();
  QWidget host;
  // Created first, so the line edit comes before the field in tab order and Tab moves from it to
  // the field.
  auto* before = new QLineEdit(&host);
  auto* field = new FloatSpinEdit(&host);
  field->SetText("8.5");
  host.show();
  QApplication::setActiveWindow(&host);
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_TRUE(field->hasFocus());
  // Reaching the field by keyboard selects its whole text, 8.5.
  EXPECT_EQ(field->findChild<QLineEdit*>()->selectedText(), "8.5");
}

// --- Dialog layouts at every font size ------------------------------------------

struct DialogRow {
  const char* Name;
  std::function<std::unique_ptr<QDialog>(Prompter&, SettingsStore&)> Make;
};

class DialogLayoutTest : public ::testing::TestWithParam<DialogRow> {};

bool IsControl(const QWidget* w) {
  // A label counts only when it has text and no pixmap. Empty or image labels are left out.
  if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() && l->pixmap().isNull();
  // Buttons, combo boxes, sliders and spin boxes count; a plain QLineEdit matches none of these
  // casts and is not listed.
  return qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractSlider*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// With the fonts here and with fonts twice as large, every caption shows in
// full and no two controls lie on top of each other.
TEST_P(DialogLayoutTest, ControlsNeitherOverlapNorCutTheirText) {
  App();
  const QFont original = QApplication::font();
  // Each pass builds a new dialog under the scaled application font, at normal size and at twice
  // the point size.
  for (double scale : {1.0, 2.0}) {
    QFont large = original;
    large.setPointSizeF(original.pointSizeF() * scale);
    QApplication::setFont(large);
    ScriptedPrompter prompts;
    // A fresh temporary settings file per pass, so one pass's stored values cannot shape the
    // other's layout.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("settings.ini"));
    std::unique_ptr<QDialog> dialog = GetParam().Make(prompts, store);
    dialog->show();
    QApplication::processEvents();
    std::vector<QWidget*> controls;
    // isVisibleTo skips controls hidden inside the dialog, which may legitimately overlap the
    // visible ones.
    for (QWidget* w : dialog->findChildren<QWidget*>())
      if (w->isVisibleTo(dialog.get()) && IsControl(w)) controls.push_back(w);
    ASSERT_FALSE(controls.empty());
    auto name = [](const QWidget* w) {
      const auto* l = qobject_cast<const QLabel*>(w);
      const auto* b = qobject_cast<const QAbstractButton*>(w);
      return std::string(w->metaObject()->className()) + " '" +
             (l   ? l->text()
              : b ? b->text()
                  : w->objectName())
                 .toStdString() +
             "'";
    };
    for (QWidget* w : controls) {
      const auto* label = qobject_cast<const QLabel*>(w);
      const bool wraps = label != nullptr && label->wordWrap();
      const QSize need = w->minimumSizeHint();
      // A word-wrapping label may be narrower than its single-line hint, so only its height is
      // checked.
      if (!wraps) {
        EXPECT_GE(w->width(), need.width()) << name(w) << " is cut at scale " << scale;
      }
      // Height must reach the smaller of the two hints: with a minimum hint of 30 and a size hint
      // of 24, 24 is enough.
      EXPECT_GE(w->height(), std::min(need.height(), w->sizeHint().height())) << name(w) << " at scale " << scale;
    }
    for (size_t i = 0; i < controls.size(); ++i)
      for (size_t j = i + 1; j < controls.size(); ++j) {
        QWidget *a = controls[i], *b = controls[j];
        // A control inside another, such as a spin box's own parts, naturally overlaps its parent
        // and is skipped.
        if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
        // Both rectangles are mapped into dialog coordinates so controls under different parents
        // are compared in one frame.
        const QRect ra(a->mapTo(dialog.get(), QPoint(0, 0)), a->size());
        const QRect rb(b->mapTo(dialog.get(), QPoint(0, 0)), b->size());
        EXPECT_FALSE(ra.intersects(rb)) << name(a) << " and " << name(b) << " overlap at scale " << scale;
      }
  }
  // Restores the application font so later tests start from the original size.
  QApplication::setFont(original);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayoutTest,
    ::testing::Values(DialogRow{"GradientEditor",
                                [](Prompter& p, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  return std::make_unique<GradientDialog>(p);
                                }},
                      DialogRow{"NewProject",
                                [](Prompter& p, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  // These dialogs take their prompter through a getter lambda; the
                                  // references stay valid for as long as the test keeps prompts
                                  // alive.
                                  return std::make_unique<NewProjectDialog>([&p]() -> Prompter& { return p; });
                                }},
                      DialogRow{"SizeAndColor",
                                [](Prompter& p, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  return std::make_unique<CanvasSizeDialog>([&p]() -> Prompter& { return p; });
                                }},
                      DialogRow{"Preferences",
                                [](Prompter& p, SettingsStore& s) -> std::unique_ptr<QDialog> {
                                  // Preferences takes getters for the settings store and the
                                  // prompter, plus a callback for stored preferences that does
                                  // nothing here.
                                  return std::make_unique<PreferencesDialog>([&s]() -> SettingsStore& { return s; },
                                                                             [&p]() -> Prompter& { return p; },
                                                                             [](const StoredPreferences&) {});
                                }},
                      DialogRow{"TipOfTheDay",
                                [](Prompter&, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  return std::make_unique<TipsDialog>();
                                }},
                      DialogRow{"BackgroundImage",
                                [](Prompter&, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  return std::make_unique<BackgroundAlignDialog>();
                                }},
                      DialogRow{"ImageCompression",
                                [](Prompter&, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  return std::make_unique<ImageQualityDialog>();
                                }},
                      DialogRow{"VideoCompression",
                                [](Prompter&, SettingsStore&) -> std::unique_ptr<QDialog> {
                                  // The video dialog is built from the list AvailableAVICodecs
                                  // returns on the machine running the test.
                                  return std::make_unique<VideoCompressionDialog>(AvailableAVICodecs());
                                }}),
    [](const ::testing::TestParamInfo<DialogRow>& info) { return std::string(info.param.Name); });

// --- Window placement -------------------------------------------------------------------

// Centred on the screen, and a window that was given its size keeps it (the
// main window opens at 700 x 576, not at what its layout would shrink to).
TEST(WindowPlacement, CentredOnTheScreenKeepingTheGivenSize) {
  App();
  MainWindow window;
  // The size the window was constructed with; centring must not change it.
  const QSize given = window.size();
  CentreOnScreen(window);
  EXPECT_EQ(window.size(), given);
  const QRect area = window.screen()->availableGeometry();
  // A two-pixel tolerance allows for halving an odd difference between window and screen sizes.
  EXPECT_NEAR(window.geometry().center().x(), area.center().x(), 2);
  EXPECT_NEAR(window.geometry().center().y(), area.center().y(), 2);
  // Marks the project saved before the window is destroyed at the end of the test.
  window.project.MarkSaved();
}

}  // namespace
}  // namespace plumavo::test
