/*
 * Builds the JPEG quality dialog: a slider from 1 to 100 inside a group box whose title shows the
 * current value. ImageQualityChange rewrites that title on every slider move. The caller reads
 * Quality after the dialog closes.
 */
#include "app/dialogs/image_quality_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace plumavo {

ImageQualityDialog::ImageQualityDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Image Compression");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  imageQualityGroup = new QGroupBox("JPEG Quality", this);
  ImageQuality = new QSlider(Qt::Horizontal, imageQualityGroup);
  ImageQuality->setRange(1, 100);
  // This is set before the valueChanged connection, so the title stays plain "JPEG Quality" until
  // ResetQuality runs or the slider first moves.
  ImageQuality->setValue(kInitialQuality);
  ImageQuality->setMinimumWidth(220);
  auto* inner = new QVBoxLayout(imageQualityGroup);
  inner->addWidget(ImageQuality);
  connect(ImageQuality, &QSlider::valueChanged, this, [this](int) { ImageQualityChange(); });

  okButton = new QPushButton("OK", this);
  okButton->setDefault(true);
  cancelButton = new QPushButton("Cancel", this);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* col = new QVBoxLayout(this);
  col->addWidget(imageQualityGroup);
  col->addLayout(buttons);
  // The layout fixes the dialog's size, in step with the fixed-size window hint.
  col->setSizeConstraint(QLayout::SetFixedSize);
}

void ImageQualityDialog::ResetQuality() {
  ImageQuality->setValue(kInitialQuality);
  // Called directly because setValue emits no valueChanged when the slider is already at 90, and
  // the title must still show the value.
  ImageQualityChange();
  ImageQuality->setFocus(Qt::OtherFocusReason);
}

int ImageQualityDialog::Quality() const { return ImageQuality->value(); }

void ImageQualityDialog::ImageQualityChange() {
  imageQualityGroup->setTitle("JPEG Quality: " + QString::number(ImageQuality->value()) + "%");
}

}  // namespace plumavo
