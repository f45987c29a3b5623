/*
 * Carries out Print, Print Setup and Print Preview. The printer device and the preview dialog are
 * each made on first use. Print asks for a PDF name when the device writes to a file, then
 * snapshots the output image and builds a print picture from it. It fits that picture into the
 * printable area and reports any error text. The preview shares the same snapshot, picture builder
 * and output choice through callbacks, and drops the snapshot when it closes.
 */
#include "app/commands/print_commands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QScreen>

#include "app/commands/commands.h"
#include "app/commands/dialog_commands.h"
#include "app/print/print_picture.h"
#include "app/print/print_preview.h"
#include "app/print/printer.h"
#include "app/safely.h"
#include "app/session/session.h"
#include "app/session/window_services.h"
#include "app/settings/preferences.h"
#include "app/settings/user_folders.h"
#include "app/window/widgets.h"

namespace plumavo {

PrintCommands::PrintCommands(Session& session, WindowServices& view, CommandActions& commands, QObject* parent)
    : QObject(parent), ProgramFolder(QCoreApplication::applicationDirPath()), session_(session), view_(view) {
  // The commands this module carries out.
  commands.Bind(CommandId::FilePrint, [this] { PrintProject(); });
  commands.Bind(CommandId::FilePrintSetup, [this] { SetUpPrinter(); });
  commands.Bind(CommandId::FilePrintPreview, [this] { PreviewPrint(); });
}

PrintPreviewDialog& PrintCommands::Preview() {
  if (!printPreviewDialog_) {
    printPreviewDialog_ = std::make_unique<PrintPreviewDialog>([this]() -> PrintDevice& { return Printer(); },
                                                               [this]() -> Prompter& { return session_.Prompts(); },
                                                               view_.DialogParent());
    // Closing the preview releases the snapshot that PreviewPrint took.
    printPreviewDialog_->OnClosed = [this] { session_.DropOutputSnapshot(); };
    printPreviewDialog_->MakePicture = [this] { return MakePicture(); };
    printPreviewDialog_->BeforePrint = [this] { return ChooseOutput(); };
  }
  return *printPreviewDialog_;
}

PrintCommands::~PrintCommands() = default;

PrintDevice& PrintCommands::Printer() {
  // Made on first use: the system's printer loads the print system's plugin,
  // which the window does not need to come up.
  if (!printer_) printer_ = MakeSystemPrinter();
  return *printer_;
}

void PrintCommands::SetPrinter(std::unique_ptr<PrintDevice> printer) {
  // A null device is ignored and the current printer stays, whether it is the system one or one
  // set earlier.
  if (printer) printer_ = std::move(printer);
}

std::unique_ptr<PrintPicture> PrintCommands::MakePicture() {
  // The stored limit is shifted left by 20, which multiplies it by 1,048,576: 256 becomes
  // 268,435,456.
  const uint64_t memory = uint64_t(UsablePosterMemory(session_.settings.Get(settings::kPosterMemory))) << 20;
  // An existing snapshot is reused, so the preview builds its picture from the image it is
  // showing.
  if (session_.OutputImage.Empty()) session_.TakeOutputSnapshot();
  return std::make_unique<ProjectPrintPicture>(view_.DialogParent(), session_.project, session_.canvas,
                                               RenderState::Of(session_.renderer), session_.OutputImage, memory);
}

// Returns false only when a file-writing printer's save dialog is cancelled or left empty. Any
// other printer goes straight on.
bool PrintCommands::ChooseOutput() {
  if (!Printer().PrintsToFile()) return true;
  if (pdfFolder_.isEmpty()) pdfFolder_ = StartFolder(ProgramFolder, "Prints", QStandardPaths::DocumentsLocation);
  const std::optional<QString> file = session_.Prompts().SaveFileName("Print to PDF", pdfFolder_, "PDF Files (*.pdf)");
  if (!file || file->isEmpty()) return false;
  QString name = *file;
  // The check ignores case: "art.PDF" stays as it is, while "art" becomes "art.pdf".
  if (!name.endsWith(".pdf", Qt::CaseInsensitive)) name += ".pdf";
  // The chosen folder is kept as the starting folder for the rest of the run.
  pdfFolder_ = QFileInfo(name).absolutePath();
  Printer().SetOutputFile(name);
  return true;
}

IntRect PrintCommands::QuickPrintRect(int32_t iw, int32_t ih, const IntRect& printable, const PrinterMetrics& m) {
  // A printer that tells nothing about its printable area gets the paper.
  const IntRect area = printable.IsEmpty() ? IntRect{0, 0, m.PaperWidth, m.PaperHeight} : printable;
  const IntRect r = FitRect({0, 0, iw, ih}, {0, 0, area.Width(), area.Height()});
  // The fit is computed at the origin and then shifted by the area's offset: with the area at left
  // 50 and top 40, {0,0,800,600} becomes {50,40,850,640}.
  return {r.Left + area.Left, r.Top + area.Top, r.Right + area.Left, r.Bottom + area.Top};
}

void PrintCommands::PrintProject() {
  if (!ChooseOutput()) return;
  const BusyCursor busy;
  // A fresh snapshot is taken, so MakePicture skips its own; it is dropped right after the picture
  // is built.
  session_.TakeOutputSnapshot();
  std::unique_ptr<PrintPicture> picture = MakePicture();
  session_.DropOutputSnapshot();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // 96 dots per inch is used when there is no primary screen.
  const PrinterMetrics m = MeasurePrinter(Printer().Metrics(), screen ? RoundN(screen->logicalDotsPerInch()) : 96);
  const QImage& own = picture->Picture();
  const IntRect rect = QuickPrintRect(own.width(), own.height(), Printer().PrintableArea(), m);
  const QString error = Printer().Print(*picture, rect, 1, kApplicationTitle);
  // Printing reports success as an empty string; any text is shown to the user as an error.
  if (!error.isEmpty()) session_.Prompts().Error(error);
}

void PrintCommands::SetUpPrinter() {
  Printer().Setup(session_.Prompts(), view_.DialogParent());
  view_.PaintNow();
}

void PrintCommands::PreviewPrint() {
  // This snapshot stays alive until the preview's OnClosed callback drops it.
  session_.TakeOutputSnapshot();
  Preview().Open(session_.OutputImage, view_.Caption());
}

}  // namespace plumavo
