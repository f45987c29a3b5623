// The size, background and export commands driven through the main window's
// menus, with the file dialogs and the program's dialogs answered by script.
#include <cstdlib>
#include <set>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/commands/dialog_commands.h"
#include "app/dialogs/background_dialog.h"
#include "app/dialogs/canvas_size_dialog.h"
#include "app/dialogs/export_size_dialog.h"
#include "app/dialogs/image_filters.h"
#include "app/dialogs/image_quality_dialog.h"
#include "app/window/number_edit.h"
#include "app/window/widgets.h"
#include "media/image_file.h"
#include "tests/app/app_test_main.h"

namespace plumavo::test {
namespace {

// Base for the command tests: each test gets its own temporary folder, which serves as the program
// folder and holds the files written and read.
class CommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Stops the test at once if the temporary folder could not be made, since every path below
    // lies inside it.
    ASSERT_TRUE(dir.isValid());
    // The Background and Images folders are made beside this "program".
    window->dialogs->ProgramFolder = dir.path();
  }
  // Builds a path inside the test's temporary folder.
  QString Path(const QString& name) const { return dir.filePath(name); }

  // A picture whose every pixel tells its own position: red and green carry
  // x, blue carries y (each mod 256, so positions up to 255 are exact).
  static QImage PositionPicture(int w, int h) {
    // Example: the pixel at (300, 5) gets red 300 & 255 = 44, green (300 >> 8) * 40 = 40 and blue
    // 5, so no two pixels in a 640 x 480 picture share a colour.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x & 255, (x >> 8) * 40, y & 255));
    return img;
  }
  QString WritePicture(const QImage& img, const QString& name, const char* format = "PNG") {
    const QString file = Path(name);
    // A failed save is recorded but the path is still returned, so the test goes on and fails
    // later where the file is read.
    EXPECT_TRUE(img.save(file, format));
    return file;
  }
  // Imports file with the given placement (or cancels the placement dialog).
  void Import(const QString& file, std::optional<BackgroundAlignDialog::Placement> placement) {
    // The file name is queued before the placement answer, in the order the command asks for them.
    prompts->FileNames.push_back(file);
    prompts->Dialogs.push_back([placement](QDialog& d) {
      // With no placement, the dialog is answered as Cancel.
      if (!placement) return false;
      static_cast<BackgroundAlignDialog&>(d).Choose(*placement);
      return true;
    });
    window->Action(CommandId::BackgroundImport)->trigger();
  }

  // Constructed with the fixture, before SetUp, which checks it and hands its path to the window.
  QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// Size and Color

using SizeScript = std::function<bool(CanvasSizeDialog&)>;

class SizeCommandTest : public CommandsTest {
 protected:
  // Queues the script as the answer to the Size and Color dialog and runs the menu command. The
  // script's return value is the OK or Cancel choice.
  void RunSize(SizeScript script) {
    prompts->Dialogs.push_back([script](QDialog& d) { return script(static_cast<CanvasSizeDialog&>(d)); });
    window->Action(CommandId::ProjectCanvasSize)->trigger();
  }
};

TEST_F(SizeCommandTest, TheDialogOpensWithTheProjectsValues) {
  window->project.BackColor = 0x00FF00;
  RunSize([](CanvasSizeDialog& d) {
    // The fields show the project's default 480 x 360.
    EXPECT_EQ(d.widthField->Text(), "480");
    EXPECT_EQ(d.heightField->Text(), "360");
    EXPECT_EQ(d.BackColor(), 0x00FF00);
    EXPECT_FALSE(d.resizeCheck->isEnabled());
    return false;
  });
  // The log must hold exactly this one entry, so the command shows no other prompt before or after
  // the dialog.
  EXPECT_EQ(prompts->Log, QStringList{"dialog: Size and Color"});
}

TEST_F(SizeCommandTest, UnchangedOkAndCancelChangeNothing) {
  DrawThreeShapes();
  window->project.MarkSaved();
  // The layer's 480 x 360 pixels are copied so that any repaint from the two runs below can be
  // seen.
  const std::vector<ArgbColor> before(window->CanvasLayer.Bits(), window->CanvasLayer.Bits() + 480 * 360);
  // OK with nothing changed.
  RunSize([](CanvasSizeDialog&) { return true; });
  // Cancel after typing a new width: the typed value must be thrown away.
  RunSize([](CanvasSizeDialog& d) {
    d.widthField->SetText("640");
    return false;
  });
  EXPECT_TRUE(window->project.Saved());
  EXPECT_EQ(window->project.Width, 480);
  const std::vector<ArgbColor> after(window->CanvasLayer.Bits(), window->CanvasLayer.Bits() + 480 * 360);
  EXPECT_TRUE(before == after);
}

TEST_F(SizeCommandTest, ANewSizeResizesTheSurfacesAndKeepsTheShapes) {
  DrawThreeShapes();
  // Corner copied before the resize so the same shape can be compared afterwards.
  const Vertex corner = window->project.AffineShapes[1].Corners[0];
  window->project.MarkSaved();
  RunSize([](CanvasSizeDialog& d) {
    d.widthField->SetText("200");
    d.heightField->SetText("100");
    return true;
  });
  EXPECT_EQ(window->project.Width, 200);
  EXPECT_EQ(window->project.Height, 100);
  EXPECT_EQ(window->CanvasLayer.Width(), 200);
  EXPECT_EQ(window->CanvasLayer.Height(), 100);
  // The view widget takes the new size as well as the project and the layer.
  EXPECT_EQ(View()->size(), QSize(200, 100));
  EXPECT_FALSE(window->project.Saved());
  EXPECT_EQ(window->project.AffineShapes[1].Corners[0], corner);  // never scaled
}

TEST_F(SizeCommandTest, AColourAloneRepaintsTheViewAtTheSameSize) {
  RunSize([](CanvasSizeDialog& d) {
    d.backColorSwatch->SetColor(0x0000FF);  // red
    return true;
  });
  EXPECT_EQ(window->project.BackColor, 0x0000FF);
  EXPECT_EQ(window->project.Width, 480);
  EXPECT_FALSE(window->project.Saved());
  EXPECT_EQ(window->ViewBitmap.Pixel(10, 10), Color32(255, 0, 0));
}

TEST_F(SizeCommandTest, ResizeToFitTakesTheBackgroundImagesSize) {
  // A 300 x 200 picture centred on the 480 x 360 canvas, so the canvas size is unchanged until the
  // dialog below.
  Import(WritePicture(PositionPicture(300, 200), "bg.png"), BackgroundAlignDialog::Placement::Center);
  ASSERT_EQ(window->project.Width, 480);
  RunSize([](CanvasSizeDialog& d) {
    EXPECT_TRUE(d.resizeCheck->isEnabled());
    // Ticking the option sets the canvas to the background image's size, 300 x 200.
    d.resizeCheck->click();
    return true;
  });
  EXPECT_EQ(window->project.Width, 300);
  EXPECT_EQ(window->project.Height, 200);
  // The background now covers the canvas exactly.
  EXPECT_EQ(window->canvas.CanvasPicture.Pixel(0, 0) & 0xFFFFFFu, 0x000000u);
  // Traced through PositionPicture: (299, 199) is red 299 & 255 = 43, green (299 >> 8) * 40 = 40,
  // blue 199. The mask drops the alpha byte, which the source picture does not set in the same
  // way.
  EXPECT_EQ(window->canvas.CanvasPicture.Pixel(299, 199) & 0xFFFFFFu,
            QImage(PositionPicture(300, 200)).pixel(299, 199) & 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// Background image

struct ImportSizeCase {
  // Sides of the test picture.
  int width, height;
  // Whether the import must accept it.
  bool usable;
};

class ImportSizeTest : public CommandsTest, public ::testing::WithParamInterface<ImportSizeCase> {};

// The rows sit on each side of both limits: 15 and 1281 are refused, 16 and 1280 are taken.
TEST_P(ImportSizeTest, SidesOutside16To1280AreRefused) {
  const ImportSizeCase& c = GetParam();
  QImage img(c.width, c.height, QImage::Format_RGB32);
  img.fill(qRgb(10, 20, 30));
  Import(WritePicture(img, "side.png"), BackgroundAlignDialog::Placement::Center);
  if (c.usable) {
    // An accepted picture goes on to the placement dialog; the exact list shows nothing else was
    // asked.
    EXPECT_EQ(prompts->Log, (QStringList{"open: Load Image File", "dialog: Background Image"}));
    EXPECT_EQ(window->project.BackgroundImage.Width(), c.width);
    EXPECT_EQ(window->project.BackgroundImage.Height(), c.height);
    EXPECT_FALSE(window->project.Saved());
    EXPECT_TRUE(window->Action(CommandId::BackgroundClear)->isEnabled());
  } else {
    // A refused picture gives the error right after the file dialog, and the placement dialog is
    // never shown.
    EXPECT_EQ(prompts->Log, (QStringList{"open: Load Image File", "error: The image is not usable."}));
    EXPECT_TRUE(window->project.BackgroundImage.Empty());
    EXPECT_TRUE(window->project.Saved());
    // The placement answer Import queued was never taken, so it is removed here.
    prompts->Dialogs.clear();
  }
  // Importing leaves OutputImage empty whether the picture was taken or refused.
  EXPECT_TRUE(window->OutputImage.Empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, ImportSizeTest,
                         ::testing::Values(ImportSizeCase{15, 500, false}, ImportSizeCase{1281, 100, false},
                                           ImportSizeCase{16, 16, true}, ImportSizeCase{1280, 1280, true}),
                         [](const ::testing::TestParamInfo<ImportSizeCase>& info) {
                           // A row's name, for example Width15Height500Refused.
                           return "Width" + std::to_string(info.param.width) + "Height" +
                                  std::to_string(info.param.height) + (info.param.usable ? "Usable" : "Refused");
                         });

// One placement case: the choice, the canvas size it must give, and the image's offset on the
// canvas.
struct PlacementCase {
  BackgroundAlignDialog::Placement placement;
  QSize projectSize;
  QPoint imageAtCanvasOrigin;  // which image pixel lands on canvas pixel (0, 0)
};

class PlacementTest : public CommandsTest, public ::testing::WithParamInterface<PlacementCase> {};

// Centring a 640 x 480 picture on a 480 x 360 canvas gives an offset of ((640 - 480) / 2, (480 -
// 360) / 2) = (80, 60). ResizeCanvas makes the canvas 640 x 480 at offset (0, 0).
TEST_P(PlacementTest, TheImageIsCentredOrTheCanvasTakesItsSize) {
  const PlacementCase& c = GetParam();
  const QImage img = PositionPicture(640, 480);
  Import(WritePicture(img, "photo.png"), c.placement);
  EXPECT_EQ(QSize(window->project.Width, window->project.Height), c.projectSize);
  EXPECT_EQ(QSize(window->CanvasLayer.Width(), window->CanvasLayer.Height()), c.projectSize);
  const Bitmap32& canvas = window->canvas.CanvasPicture;
  // The top-left pixel, one inside the canvas and the bottom-right one; each must show the image
  // pixel at the same point plus the offset.
  for (const QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(c.projectSize.width() - 1, c.projectSize.height() - 1)}) {
    const QPoint src = p + c.imageAtCanvasOrigin;
    EXPECT_EQ(canvas.Pixel(p.x(), p.y()) & 0xFFFFFFu, img.pixel(src) & 0xFFFFFFu) << p.x() << "," << p.y();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PlacementTest,
    ::testing::Values(PlacementCase{BackgroundAlignDialog::Placement::Center, {480, 360}, {80, 60}},
                      PlacementCase{BackgroundAlignDialog::Placement::ResizeCanvas, {640, 480}, {0, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
      // Gives the test names Centre and ResizeCanvas.
      return std::string(info.param.placement == BackgroundAlignDialog::Placement::Center ? "Centre" : "ResizeCanvas");
    });

TEST_F(CommandsTest, ImportRemembersThePlacementAndTheFolder) {
  const QString file = WritePicture(PositionPicture(64, 64), "tile.png");
  Import(file, BackgroundAlignDialog::Placement::ResizeCanvas);
  // The first import's file dialog starts in a Background folder made beside the program.
  EXPECT_EQ(prompts->LastFolder, Path("Background"));
  EXPECT_TRUE(QDir(Path("Background")).exists());
  prompts->FileNames.push_back(file);
  bool preselected = false;
  prompts->Dialogs.push_back([&](QDialog& d) {
    // The second dialog must open with the placement chosen last time; it is then cancelled.
    preselected = static_cast<BackgroundAlignDialog&>(d).Chosen() == BackgroundAlignDialog::Placement::ResizeCanvas;
    return false;
  });
  window->Action(CommandId::BackgroundImport)->trigger();
  EXPECT_TRUE(preselected);
  // Later file dialogs start in the folder the last picture came from, not in Background.
  EXPECT_EQ(prompts->LastFolder, dir.path());
}

TEST_F(CommandsTest, TheFilesContentsDecideItsFormat) {
  // PNG bytes under a .bmp name must still load as a 40-pixel-wide picture.
  Import(WritePicture(PositionPicture(40, 30), "really_a_png.bmp"), BackgroundAlignDialog::Placement::Center);
  EXPECT_EQ(window->project.BackgroundImage.Width(), 40);
  EXPECT_FALSE(prompts->Log.join('\n').contains("error"));
}

TEST_F(CommandsTest, CancellingEitherDialogLeavesTheProjectAlone) {
  const QString file = WritePicture(PositionPicture(64, 64), "tile.png");
  // An empty name is how the script cancels the file dialog.
  prompts->FileNames.push_back("");
  window->Action(CommandId::BackgroundImport)->trigger();
  // The file is chosen this time, but the placement dialog is cancelled.
  Import(file, std::nullopt);
  EXPECT_TRUE(window->project.BackgroundImage.Empty());
  EXPECT_TRUE(window->project.Saved());
  // Both queued answers were taken, so both dialogs really appeared.
  EXPECT_TRUE(Unanswered().isEmpty());
}

TEST_F(CommandsTest, ClearEmptiesTheBackgroundAndAlwaysMarksTheProjectChanged) {
  // With nothing to clear the menu item is disabled, but the command itself
  // still counts as a change.
  EXPECT_FALSE(window->Action(CommandId::BackgroundClear)->isEnabled());
  // Called directly, since the disabled menu item could not be triggered.
  window->dialogs->ClearBackground();
  EXPECT_FALSE(window->project.Saved());
  // Reset so the import below is seen as the only change before the clear.
  window->project.MarkSaved();
  Import(WritePicture(PositionPicture(64, 64), "tile.png"), BackgroundAlignDialog::Placement::Center);
  ASSERT_FALSE(window->project.BackgroundImage.Empty());
  window->project.MarkSaved();
  window->Action(CommandId::BackgroundClear)->trigger();
  EXPECT_TRUE(window->project.BackgroundImage.Empty());
  EXPECT_FALSE(window->project.Saved());
  EXPECT_FALSE(window->Action(CommandId::BackgroundClear)->isEnabled());
  EXPECT_EQ(window->canvas.CanvasPicture.Pixel(200, 150), Color32(255, 255, 255));  // the white solid canvas again
}

// ---------------------------------------------------------------------------
// Image export

class ExportTest : public CommandsTest {
 protected:
  // The base SetUp comes first so the window exists; the drawing gives the export something
  // besides the plain canvas.
  void SetUp() override {
    CommandsTest::SetUp();
    DrawThreeShapes();
    // Each test starts from the project's own size, whatever the one before
    // in this program chose.
    for (const char* name : {"Size By", "Detail"}) window->settings.WriteString("Export", name, "0");
    // Together with the loop above, this leaves Size By at 0, Scale at 1 and Detail at 1.
    window->settings.WriteString("Export", "Scale", "1");
    window->settings.WriteString("Export", "Detail", "1");
  }
  void TearDown() override {
    // The same values are written back, so a later test in this program starts from the project's
    // own size.
    for (const char* name : {"Size By", "Detail"}) window->settings.WriteString("Export", name, "0");
    window->settings.WriteString("Export", "Scale", "1");
    window->settings.WriteString("Export", "Detail", "1");
    CommandsTest::TearDown();
  }
  // Exports to name with the filter at index at the project's size; quality
  // answers the JPEG dialog when it is asked (nullopt cancels it).
  void Export(const QString& name, int filterIndex, std::optional<int> quality = 90) {
    // An empty name queues an empty answer, which cancels the file dialog, and no dialog answers
    // are queued for it.
    prompts->FileNames.push_back(name.isEmpty() ? QString() : Path(name));
    prompts->FilterIndexes.push_back(filterIndex);
    if (!name.isEmpty()) {
      prompts->Dialogs.push_back(AcceptSize());
      // ExportTargetFor settles the format from the typed name and the filter, and only when it
      // comes to filter 2 is a quality answer queued. A name such as typed.png with filter 2
      // queues none.
      if (ExportTargetFor(Path(name), filterIndex).FilterIndex == 2) prompts->Dialogs.push_back(Quality(quality));
    }
    window->Action(CommandId::FileExport)->trigger();
  }
  // The size dialog's answer: OK with what it shows, after `set` changes it.
  static std::function<bool(QDialog&)> AcceptSize(std::function<void(ExportSizeDialog&)> set = {}) {
    // dynamic_cast checks that the size dialog is the one being answered. The answer is OK only
    // while the dialog's OK button is enabled, so a size the dialog refuses is answered as Cancel.
    return [set](QDialog& d) {
      auto* size = dynamic_cast<ExportSizeDialog*>(&d);
      if (size == nullptr) {
        ADD_FAILURE() << "the size dialog was expected, not " << d.windowTitle().toStdString();
        return false;
      }
      if (set) set(*size);
      return size->findChild<QPushButton*>("okButton")->isEnabled();
    };
  }
  static std::function<bool(QDialog&)> Quality(std::optional<int> quality) {
    return [quality](QDialog& d) {
      // Fails the test if another dialog appears where the quality dialog was expected.
      auto* q = dynamic_cast<ImageQualityDialog*>(&d);
      if (q == nullptr) {
        ADD_FAILURE() << "the quality dialog was expected, not " << d.windowTitle().toStdString();
        return false;
      }
      if (!quality) return false;
      q->ImageQuality->setValue(*quality);
      return true;
    };
  }
};

struct FormatCase {
  int filterIndex;
  const char* ext;
  // Pictures at the project size must read back unchanged for lossless formats; JPEG and the GIF
  // palette are allowed a small mean difference.
  int tolerance;  // largest mean channel difference accepted on read-back
};

class ExportFormatTest : public ExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ExportFormatTest, WritesThePictureThatReadsBack) {
  const FormatCase& c = GetParam();
  const QString name = QString("picture.") + c.ext;
  Export(name, c.filterIndex);
  ASSERT_TRUE(QFile::exists(Path(name))) << prompts->Log.join('\n').toStdString();
  // The window remembers the last extension used, for the next save dialog.
  EXPECT_EQ(window->dialogs->ExportDefaultExt, c.ext);
  // Only the JPEG filter, index 2, shows the compression dialog.
  EXPECT_EQ(prompts->Log.contains("dialog: Image Compression"), c.filterIndex == 2);
  EXPECT_FALSE(prompts->Log.join('\n').contains("error"));
  EXPECT_TRUE(window->OutputImage.Empty());

  Bitmap32 back;
  // The file is read back with the program's own loader.
  ASSERT_TRUE(LoadImageFile(back, Path(name).toStdString(), 0));
  const Bitmap32& layer = window->CanvasLayer;
  ASSERT_EQ(back.Width(), layer.Width());
  ASSERT_EQ(back.Height(), layer.Height());
  long long diff = 0;
  std::set<ArgbColor> colours;
  for (int y = 0; y < layer.Height(); ++y)
    for (int x = 0; x < layer.Width(); ++x) {
      const ArgbColor a = layer.Pixel(x, y), b = back.Pixel(x, y);
      // The alpha byte is masked off before the colour is counted.
      colours.insert(b & 0xFFFFFFu);
      // Shifts 0, 8 and 16 pick the three colour bytes; alpha is not compared.
      for (int shift : {0, 8, 16}) diff += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    }
  // The mean over all three channels of all 480 x 360 pixels, the same unit as the row's
  // tolerance.
  const double mean = double(diff) / (3.0 * layer.Width() * layer.Height());
  EXPECT_LE(mean, c.tolerance);
  if (c.filterIndex == 3) {
    // A GIF keeps at most 256 colours.
    EXPECT_LE(colours.size(), 256u);
  }
  EXPECT_GT(colours.size(), 2u);  // the drawing is there, not just the canvas
}

// Filters 1 to 7 are BMP, JPEG, GIF, PNG, TIFF, TGA and PPM, and each test is named after its
// extension.
INSTANTIATE_TEST_SUITE_P(Filters, ExportFormatTest,
                         ::testing::Values(FormatCase{1, "bmp", 0}, FormatCase{2, "jpg", 4}, FormatCase{3, "gif", 6},
                                           FormatCase{4, "png", 0}, FormatCase{5, "tif", 0}, FormatCase{6, "tga", 0},
                                           FormatCase{7, "ppm", 0}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.ext); });

// A typed extension that names a format wins over the filter, and only a
// JPEG asks for its quality.
TEST_F(ExportTest, TheTypedExtensionDecidesTheFormatAndOnlyJpegAsksTheQuality) {
  // Filter 2 is JPEG, but the .png name wins, so Export queues no quality answer here.
  Export("typed.png", 2, 40);
  // The queue being empty shows that the size dialog, the only one queued, was shown.
  EXPECT_TRUE(prompts->Dialogs.empty()) << "a dialog was not asked";
  QFile f(Path("typed.png"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // PNG files begin with these four bytes, whatever the chosen filter was.
  EXPECT_EQ(f.read(4), QByteArray("\x89PNG"));
  EXPECT_FALSE(prompts->Log.contains("dialog: Image Compression"));
  EXPECT_EQ(window->dialogs->ExportDefaultExt, "png");
  // Here the filter is PNG, but the .jpeg name makes a JPEG, so the compression dialog must
  // appear.
  Export("typed.jpeg", 4, 40);
  EXPECT_TRUE(prompts->Log.contains("dialog: Image Compression"));
  QFile jpeg(Path("typed.jpeg"));
  ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
  // A JPEG file begins with FF D8 FF.
  EXPECT_EQ(jpeg.read(3), QByteArray("\xFF\xD8\xFF"));
}

TEST_F(ExportTest, CancelInEitherDialogWritesNothing) {
  Export("", 1);
  // Export("", 1) queued no dialogs; the clear ensures the next run starts with an empty queue.
  prompts->Dialogs.clear();  // the quality dialog was never asked
  Export("cancelled.jpg", 2, std::nullopt);
  EXPECT_FALSE(QFile::exists(Path("cancelled.jpg")));
  // The save dialog appears twice, and only the second run reaches the size and compression
  // dialogs before its cancel.
  EXPECT_EQ(prompts->Log, (QStringList{"save: Save Image As", "save: Save Image As", "dialog: Export Size",
                                       "dialog: Image Compression"}));
  // No .jpg or .bmp file is left in the folder by either run.
  EXPECT_TRUE(QDir(dir.path()).entryList({"*.jpg", "*.bmp"}, QDir::Files).isEmpty());
}

TEST_F(ExportTest, TheQualityDialogOpensAt90EveryTime) {
  std::vector<int> opened;
  for (int chosen : {50, 70}) {
    prompts->FileNames.push_back(Path(QString("q%1.jpg").arg(chosen)));
    prompts->FilterIndexes.push_back(2);
    prompts->Dialogs.push_back(AcceptSize());
    prompts->Dialogs.push_back([&opened, chosen](QDialog& d) {
      auto& q = static_cast<ImageQualityDialog&>(d);
      // The quality is recorded as the dialog opens; the first run sets 50, and the second must
      // still open at 90.
      opened.push_back(q.Quality());
      EXPECT_EQ(q.imageQualityGroup->title(), "JPEG Quality: 90%");
      q.ImageQuality->setValue(chosen);
      EXPECT_EQ(q.imageQualityGroup->title(), QString("JPEG Quality: %1%").arg(chosen));
      return true;
    });
    window->Action(CommandId::FileExport)->trigger();
  }
  EXPECT_EQ(opened, (std::vector<int>{90, 90}));
  // A lower quality makes a smaller file.
  EXPECT_LT(QFileInfo(Path("q50.jpg")).size(), QFileInfo(Path("q70.jpg")).size());
}

TEST_F(ExportTest, AFailedExportSaysSo) {
  // The subfolder does not exist, so writing fails.
  Export("no/such/folder/picture.bmp", 1);
  EXPECT_FALSE(QFile::exists(Path("no/such/folder/picture.bmp")));
  EXPECT_TRUE(prompts->Log.contains("error: Cannot export the image."));
  // OutputImage is left empty after a failed export as well.
  EXPECT_TRUE(window->OutputImage.Empty());
}

TEST_F(ExportTest, ProposesTheProjectsNameAndRemembersTheFolderAndFilter) {
  // With no project file and no earlier export, the dialog offers "Untitled" in the Images folder
  // with BMP, filter 1.
  Export("", 1);
  ASSERT_TRUE(prompts->LastSave);
  EXPECT_EQ(prompts->LastSave->FileName, "Untitled");
  EXPECT_EQ(prompts->LastSave->Folder, Path("Images"));
  EXPECT_EQ(prompts->LastSave->DefaultExt, "bmp");
  EXPECT_EQ(prompts->LastSave->FilterIndex, 1);

  ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
  Export("out/fern.png", 4);
  // A project name in another folder: the next proposal takes its base name without .plv but keeps
  // the folder of the last export.
  window->project.ProjectFileName = "/somewhere/else/fern.plv";
  Export("", 1);
  EXPECT_EQ(prompts->LastSave->FileName, "fern");
  EXPECT_EQ(prompts->LastSave->Folder, Path("out"));
  EXPECT_EQ(prompts->LastSave->DefaultExt, "png");
  EXPECT_EQ(prompts->LastSave->FilterIndex, 4);
}

// ---------------------------------------------------------------------------
// Export at a larger size

template <class Field>
Field* Child(QDialog& d, const char* name) {
  // A missing child is recorded under its name; the pointer is returned as found.
  Field* f = d.findChild<Field*>(name);
  EXPECT_NE(f, nullptr) << name;
  return f;
}

struct LargeExportRow {
  const char* name;
  const char* file;
  int filterIndex;
  // Sets the size dialog's controls before it is accepted.
  std::function<void(QDialog&)> set;  // the size dialog's controls
  // Height grows by the same factor, since the aspect is kept.
  double widthTimes;                  // the picture's width in project widths
  // Checked through dotsPerMeterX when greater than 0.
  double dpi;                         // written into the file, 0 for none
};

class LargeExportTest : public ExportTest, public ::testing::WithParamInterface<LargeExportRow> {};

TEST_P(LargeExportTest, WritesThePictureAtTheSizeAsked) {
  const LargeExportRow& row = GetParam();
  prompts->FileNames.push_back(Path(row.file));
  prompts->FilterIndexes.push_back(row.filterIndex);
  prompts->Dialogs.push_back(AcceptSize([&row](ExportSizeDialog& d) { row.set(d); }));
  if (ExportTargetFor(Path(row.file), row.filterIndex).FilterIndex == 2) prompts->Dialogs.push_back(Quality(80));
  window->Action(CommandId::FileExport)->trigger();
  // An empty queue shows the size dialog and, for JPEG, the quality dialog were both shown.
  ASSERT_TRUE(prompts->Dialogs.empty()) << prompts->Log.join('\n').toStdString();
  EXPECT_TRUE(Unanswered().isEmpty()) << Unanswered().join('\n').toStdString();
  Bitmap32 back;
  ASSERT_TRUE(LoadImageFile(back, Path(row.file).toStdString(), 0)) << prompts->Log.join('\n').toStdString();
  // The loaded pixels are copied row by row into a QImage so Qt can scale them below.
  QImage written(back.Width(), back.Height(), QImage::Format_RGB32);
  for (int y = 0; y < back.Height(); ++y)
    std::copy_n(back.ScanLine(y), back.Width(), reinterpret_cast<QRgb*>(written.scanLine(y)));
  const int w = window->project.Width, h = window->project.Height;
  // Example: a width of 1000 gives the factor 1000 / 480, so the height is qRound(360 * 1000 /
  // 480) = 750.
  EXPECT_EQ(written.width(), qRound(w * row.widthTimes));
  EXPECT_EQ(written.height(), qRound(h * row.widthTimes));
  if (row.dpi > 0) {
    // 300 dpi is 300 / 0.0254, about 11811 dots per metre.
    EXPECT_EQ(QImage(Path(row.file)).dotsPerMeterX(), qRound(row.dpi / 0.0254));
  }
  // The enlargement reduced is close to the window's picture.
  const QImage reduced = written.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  long long diff = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb a = reduced.pixel(x, y);
      const ArgbColor b = window->CanvasLayer.Pixel(x, y);
      diff += std::abs(qRed(a) - int(RedComponent(b))) + std::abs(qGreen(a) - int(GreenComponent(b))) +
              std::abs(qBlue(a) - int(BlueComponent(b)));
    }
  // Mean difference of one channel, with room for smoothing and JPEG loss.
  EXPECT_LT(double(diff) / (3.0 * w * h), 12.0);
}

// Scale 2 gives 960 x 720, width 1000 gives 1000 x 750, and 4 inches at 300 dpi gives 1200 pixels,
// 2.5 project widths, with 300 dpi written into the file.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeExportTest,
    ::testing::Values(LargeExportRow{"TwiceAsPng", "twice.png", 4,
                                     [](QDialog& d) { Child<QDoubleSpinBox>(d, "scaleField")->setValue(2.0); }, 2.0, 0},
                      LargeExportRow{"TwiceWithDetailAsTiff", "detail.tif", 5,
                                     [](QDialog& d) {
                                       Child<QDoubleSpinBox>(d, "scaleField")->setValue(2.0);
                                       Child<QSpinBox>(d, "detailField")->setValue(2);
                                     },
                                     2.0, 0},
                      LargeExportRow{"AWidthAsJpeg", "wide.jpg", 2,
                                     [](QDialog& d) {
                                       Child<QComboBox>(d, "sizeByList")->setCurrentIndex(ExportSizeDialog::kWidth);
                                       Child<QSpinBox>(d, "widthField")->setValue(1000);
                                     },
                                     1000.0 / 480, 0},
                      LargeExportRow{"APrintSizeInInches", "print.png", 4,
                                     [](QDialog& d) {
                                       Child<QComboBox>(d, "sizeByList")->setCurrentIndex(ExportSizeDialog::kPrintSize);
                                       // Index 1 is the unit the row's name calls inches.
                                       Child<QComboBox>(d, "unitList")->setCurrentIndex(1);
                                       Child<QSpinBox>(d, "dpiField")->setValue(300);
                                       Child<QDoubleSpinBox>(d, "printWidthField")->setValue(4.0);
                                     },
                                     2.5, 300}),
    [](const ::testing::TestParamInfo<LargeExportRow>& info) { return std::string(info.param.name); });

// The dialog tells what a size takes before anything starts, refuses what
// cannot be made, and opens with the last choice.
TEST_F(ExportTest, TheSizeDialogEstimatesRefusesAndRemembers) {
  // BMP is chosen so that a scale above 1 is refused with the problem message.
  prompts->FileNames.push_back(Path("big.bmp"));
  prompts->FilterIndexes.push_back(1);
  QStringList seen;
  prompts->Dialogs.push_back([&seen](QDialog& d) {
    const auto text = [&d](const char* name) { return Child<QLabel>(d, name)->text(); };
    auto* ok = Child<QPushButton>(d, "okButton");
    // 2.5 x 480 by 2.5 x 360 gives 1200 x 900, larger than the project, which BMP cannot hold, so
    // OK is disabled.
    Child<QDoubleSpinBox>(d, "scaleField")->setValue(2.5);
    seen << text("pixelsLabel") << text("problemLabel") << (ok->isEnabled() ? "ok" : "no ok");
    Child<QDoubleSpinBox>(d, "scaleField")->setValue(1.0);
    seen << text("pixelsLabel") << (ok->isEnabled() ? "ok" : "no ok");
    // 200 x 480 = 96000 pixels wide, above the 65535 that the message names.
    Child<QDoubleSpinBox>(d, "scaleField")->setValue(200.0);
    seen << (text("problemLabel").contains("65535") ? "too large" : text("problemLabel"))
         << (ok->isEnabled() ? "ok" : "no ok");
    // A final value that Cancel must throw away.
    Child<QDoubleSpinBox>(d, "scaleField")->setValue(1.5);
    return false;  // cancelled: nothing is written, the choice is not kept
  });
  window->Action(CommandId::FileExport)->trigger();
  EXPECT_EQ(seen,
            (QStringList{"1200 x 900 pixels", "Pictures larger than the project are written as PNG, TIFF, JPEG or PPM.",
                         "no ok", "480 x 360 pixels", "ok", "too large", "no ok"}));
  EXPECT_FALSE(QFile::exists(Path("big.bmp")));

  // A plain export at scale 1.0 between the two checks.
  Export("kept.png", 4);
  prompts->Dialogs.clear();
  prompts->FileNames.push_back(Path("again.png"));
  prompts->FilterIndexes.push_back(4);
  double shown = 0;
  prompts->Dialogs.push_back(AcceptSize([&shown](ExportSizeDialog& d) {
    shown = Child<QDoubleSpinBox>(d, "scaleField")->value();
    Child<QDoubleSpinBox>(d, "scaleField")->setValue(1.25);
  }));
  window->Action(CommandId::FileExport)->trigger();
  // The dialog opens at the 1.0 of the last accepted export, not the cancelled 1.5; this run
  // accepts 1.25.
  EXPECT_EQ(shown, 1.0) << "a cancelled choice was kept";
  prompts->FileNames.push_back(Path("third.png"));
  prompts->FilterIndexes.push_back(4);
  prompts->Dialogs.push_back(
      AcceptSize([&shown](ExportSizeDialog& d) { shown = Child<QDoubleSpinBox>(d, "scaleField")->value(); }));
  window->Action(CommandId::FileExport)->trigger();
  EXPECT_EQ(shown, 1.25) << "the last choice was not kept";
  // The remembered 1.25 gives 480 x 1.25 = 600 pixels wide.
  EXPECT_EQ(QImage(Path("third.png")).width(), 600);
}

}  // namespace
}  // namespace plumavo::test
