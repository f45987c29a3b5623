// "Export Size": how large an exported picture is, as a scale, a width or a
// height in pixels, or a print size in centimetres or inches at a
// resolution, with the detail; and what that takes (the pixels, memory, disk
// space and time), so that a size that cannot be made is never started. The
// last choice is kept in the settings.
#pragma once

#include <functional>

#include <QDialog>

#include "poster/poster_job.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace plumavo {

class SettingsStore;

class ExportSizeDialog : public QDialog {
  Q_OBJECT
 public:
  enum SizeBy { kScale = 0, kWidth = 1, kHeight = 2, kPrintSize = 3 };

  explicit ExportSizeDialog(QWidget* parent = nullptr);

  // The project's size, and what a scale would take (the estimate for the
  // file chosen).
  void Prepare(int32_t projectWidth, int32_t projectHeight, std::function<PosterEstimate(PictureScale)> estimate);
  // The size chosen, and the print resolution to write into the file (0 when
  // the size was not given as a print size).
  PosterSize Size() const;
  double Dpi() const;
  // The picture's scale for the size chosen; its problem in `why`.
  PictureScale Scale(std::string& why) const;

  // The last choice, kept between runs.
  void Load(const SettingsStore& store);
  void Store(SettingsStore& store) const;

 private:
  void SizeByChange(int index);
  void PrintWidthChange();
  void PrintHeightChange();
  void FollowPrintSide(QDoubleSpinBox* changed, QDoubleSpinBox* other, double otherPerChanged);
  void Update();
  double UnitsPerInch() const;

  int32_t projectWidth_ = 1, projectHeight_ = 1;
  std::function<PosterEstimate(PictureScale)> estimate_;
  bool updating_ = false;

  QComboBox* sizeByList_;
  QStackedWidget* sizePages_;
  QDoubleSpinBox* scaleField_;
  QSpinBox* widthField_;
  QSpinBox* heightField_;
  QDoubleSpinBox* printWidthField_;
  QDoubleSpinBox* printHeightField_;
  QComboBox* unitList_;
  QSpinBox* dpiField_;
  QSpinBox* detailField_;
  QLabel* pixelsLabel_;
  QLabel* memoryLabel_;
  QLabel* diskLabel_;
  QLabel* timeLabel_;
  QLabel* problemLabel_;
  QPushButton* okButton_;
};

}  // namespace plumavo
