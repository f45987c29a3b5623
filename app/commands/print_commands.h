// The printing commands of the File menu: quick print, printer setup and the
// print preview. The main window owns one of these for the whole run; it
// connects itself to the window's menu items and owns the preview window.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "canvas/print_layout.h"

namespace plumavo {

class CommandActions;
class Session;
class WindowServices;
class PrintPreviewDialog;
class PrintDevice;
class PrintPicture;

class PrintCommands : public QObject {
  Q_OBJECT
 public:
  PrintCommands(Session& session, WindowServices& view, CommandActions& commands, QObject* parent);

  // The folder the program file lies in; a first PDF is offered in "Prints"
  // beside it.
  QString ProgramFolder;
  ~PrintCommands() override;

  // The system's printer unless replaced (tests put in one of their own).
  PrintDevice& Printer();
  void SetPrinter(std::unique_ptr<PrintDevice> printer);

  // Made on first use; the window comes up without it.
  PrintPreviewDialog& Preview();

  // The picture as the printer takes it: the window's snapshot, and bands of
  // it rendered again at the printer's pixels.
  std::unique_ptr<PrintPicture> MakePicture();
  // Without a printer the picture goes to a PDF file: asks where, and false
  // when the user cancels. True at once with a printer.
  bool ChooseOutput();
  // Where quick print puts a picture of iw × ih pixels: as large as
  // possible inside the printable area and centred in it, in device pixels
  // from the paper's corner.
  static IntRect QuickPrintRect(int32_t iw, int32_t ih, const IntRect& printable, const PrinterMetrics& m);

  void PrintProject();
  void SetUpPrinter();
  void PreviewPrint();

 private:
  Session& session_;
  WindowServices& view_;
  std::unique_ptr<PrintDevice> printer_;
  std::unique_ptr<PrintPreviewDialog> printPreviewDialog_;
  QString pdfFolder_;  // where the last PDF went
};

}  // namespace plumavo
