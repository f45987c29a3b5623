// The printer as the print commands and the preview see it: whether one is
// installed, the selected printer's name and numbers, its setup dialog and
// one call that prints a picture into a rectangle. The program uses the
// system's printers, and a PDF file when there is none; tests put in a
// printer of their own.
#pragma once

#include <memory>

#include <QImage>
#include <QString>

#include "canvas/print_layout.h"

class QWidget;

namespace plumavo {

class Prompter;

// What is printed: the picture at its own size and, printed larger, its
// pixels at the size they land on the paper, a band of rows at a time, so
// that a print is as sharp as the printer and no larger picture is ever
// whole in memory.
class PrintPicture {
 public:
  virtual ~PrintPicture() = default;
  // The picture at its own size, 24 bits.
  virtual const QImage& Picture() const = 0;
  // The rows of each band of the picture enlarged `scale` times; 0 when it
  // cannot be enlarged (it is then drawn stretched).
  virtual int32_t BandRows(double scale) = 0;
  // The size of the picture enlarged `scale` times.
  virtual QSize ScaledSize(double scale) const = 0;
  // Rows top .. top + rows - 1 of the enlarged picture. False when the user
  // cancelled (Error() empty) or it failed (the reason in Error()).
  virtual bool Band(double scale, int32_t top, int32_t rows, QImage& band) = 0;
  virtual QString Error() const = 0;
};

// The picture alone, always drawn stretched (a frame, a test).
class PlainPrintPicture : public PrintPicture {
 public:
  explicit PlainPrintPicture(QImage picture) : picture_(std::move(picture)) {}
  const QImage& Picture() const override { return picture_; }
  int32_t BandRows(double) override { return 0; }
  QSize ScaledSize(double) const override { return picture_.size(); }
  bool Band(double, int32_t, int32_t, QImage&) override { return false; }
  QString Error() const override { return {}; }

 private:
  QImage picture_;
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  // At least one printer is listed by the system. Without one, the device
  // prints to a PDF file (PrintsToFile).
  virtual bool Installed() const = 0;
  virtual bool PrintsToFile() const { return !Installed(); }
  // Where a PDF goes, asked of the user before each print to a file.
  virtual void SetOutputFile(const QString& fileName) = 0;
  // The selected printer ("PDF file" without one).
  virtual QString Name() const = 0;
  // Resolution, paper size and the printable area's corner in device pixels,
  // as reported: 0 where the printer tells nothing.
  virtual PrinterMetrics Metrics() const = 0;
  // The printable area in device pixels from the paper's corner; empty when
  // the printer tells nothing.
  virtual IntRect PrintableArea() const = 0;
  // The printer and page setup dialog; true when it was closed with OK.
  virtual bool Setup(Prompter& prompts, QWidget* parent) = 0;
  // One document titled `title` with `copies` copies of the picture in
  // `rect`, in device pixels from the paper's corner: its bands where it is
  // printed larger than its pixels. Empty on success (and when the user
  // cancelled), else the reason it failed.
  virtual QString Print(PrintPicture& picture, const IntRect& rect, int copies, const QString& title) = 0;
};

// The system's selected printer, or a PDF file when none is installed. It
// looks at the system's printers again before each use, so that a printer
// added while the program runs is found.
std::unique_ptr<PrintDevice> MakeSystemPrinter();

// What the system device calls a PDF file in the printer's place.
inline constexpr const char* kPdfPrinterName = "PDF file";

}  // namespace plumavo
