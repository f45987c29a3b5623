#include "app/print/printer.h"

#include <algorithm>

#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/session/prompts.h"

namespace plumavo {

namespace {

// A PDF at the resolution of a good print: sharp on paper without making
// every page a picture of a hundred million pixels.
constexpr int kPdfDpi = 300;

class SystemPrintDevice : public PrintDevice {
 public:
  SystemPrintDevice() : printer_(QPrinter::HighResolution) {
    // Drawing starts at the corner of the paper, the origin the preview
    // measures from, so the picture lands where the preview shows it
    // whatever margin the printer cannot reach.
    printer_.setFullPage(true);
    Refresh();
  }

  bool Installed() const override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

  bool PrintsToFile() const override {
    Refresh();
    return toPdf_;
  }

  void SetOutputFile(const QString& fileName) override { printer_.setOutputFileName(fileName); }

  QString Name() const override {
    Refresh();
    return toPdf_ ? QString(kPdfPrinterName) : printer_.printerName();
  }

  PrinterMetrics Metrics() const override {
    Refresh();
    PrinterMetrics m;
    m.DpiX = printer_.logicalDpiX();
    m.DpiY = printer_.logicalDpiY();
    const QRectF paper = printer_.paperRect(QPrinter::DevicePixel);
    m.PaperWidth = RoundN(paper.width());
    m.PaperHeight = RoundN(paper.height());
    const IntRect area = PrintableArea();
    m.OffsetX = area.Left;
    m.OffsetY = area.Top;
    return m;
  }

  IntRect PrintableArea() const override {
    Refresh();
    // The printer's own margins, whatever margins the page layout holds.
    QPageLayout layout = printer_.pageLayout();
    layout.setMode(QPageLayout::StandardMode);
    layout.setMargins(layout.minimumMargins());
    const QRect r = layout.paintRectPixels(printer_.resolution());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }

  bool Setup(Prompter& prompts, QWidget* parent) override {
    Refresh();
    QPrintDialog dialog(&printer_, parent);
    dialog.setWindowTitle("Print Setup");
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    const bool ok = prompts.RunDialog(dialog);
    printer_.setFullPage(true);
    return ok;
  }

  QString Print(PrintPicture& source, const IntRect& rect, int copies, const QString& title) override {
    Refresh();
    if (toPdf_ && printer_.outputFileName().isEmpty()) return "No file was chosen for the PDF.";
    printer_.setDocName(title);
    printer_.setCopyCount(copies);
    QPainter painter;
    if (!painter.begin(&printer_)) return "The printer could not start the document.";
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& picture = source.Picture();
    const double scale = std::min(double(rect.Width()) / std::max(picture.width(), 1),
                                  double(rect.Height()) / std::max(picture.height(), 1));
    const int32_t rows = scale > 1.0 ? source.BandRows(scale) : 0;
    if (rows > 0) {
      // The picture at the printer's own pixels, a band at a time; each band
      // lands on the rows of the rectangle it covers.
      const QSize size = source.ScaledSize(scale);
      const double rowHeight = double(rect.Height()) / size.height();
      QImage band;
      for (int32_t top = 0; top < size.height(); top += rows) {
        const int32_t n = std::min(rows, size.height() - top);
        if (!source.Band(scale, top, n, band)) {
          printer_.abort();
          painter.end();
          return source.Error();
        }
        painter.drawImage(QRectF(rect.Left, rect.Top + top * rowHeight, rect.Width(), n * rowHeight), band);
      }
    } else {
      painter.drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), picture);
    }
    if (!painter.end() || printer_.printerState() == QPrinter::Error)
      return "The printer could not finish the document.";
    return {};
  }

 private:
  // The system's printers as they are now. A printer added while the program
  // runs is taken once there was none or the one chosen is gone; without
  // any, the picture goes to a PDF file instead of nowhere.
  void Refresh() const {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty()) {
      // (Qt may have chosen PDF itself, at its own resolution.)
      if (!toPdf_) {
        toPdf_ = true;
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setResolution(kPdfDpi);
        printer_.setFullPage(true);
      }
      return;
    }
    if (toPdf_ || !names.contains(printer_.printerName())) {
      toPdf_ = false;
      const QString preferred = QPrinterInfo::defaultPrinterName();
      printer_.setOutputFileName({});
      printer_.setOutputFormat(QPrinter::NativeFormat);
      printer_.setPrinterName(names.contains(preferred) ? preferred : names.front());
      printer_.setFullPage(true);
    }
  }

  mutable QPrinter printer_;
  mutable bool toPdf_ = false;
};

}  // namespace

std::unique_ptr<PrintDevice> MakeSystemPrinter() { return std::make_unique<SystemPrintDevice>(); }

}  // namespace plumavo
