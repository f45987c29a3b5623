/*
 * Builds the "Background Image" dialog with two radio buttons in one group box, Center checked at
 * first. OK and Cancel accept or reject the dialog, Chosen reads the selection after it closes,
 * and Choose sets it from code.
 */
#include "app/dialogs/background_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plumavo {

BackgroundAlignDialog::BackgroundAlignDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Background Image");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  rgOptions = new QGroupBox("Placement Options", this);
  centerRadio = new QRadioButton("Center the Image", rgOptions);
  resizeRadio = new QRadioButton("Resize the Canvas to Fit the Image", rgOptions);
  // Center is the starting choice. Radio buttons in one group are exclusive, so checking one
  // clears the other.
  centerRadio->setChecked(true);
  auto* items = new QVBoxLayout(rgOptions);
  items->addWidget(centerRadio);
  items->addWidget(resizeRadio);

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
  col->addWidget(rgOptions);
  col->addLayout(buttons);
  // The fixed-size constraint keeps the dialog at its layout's size.
  col->setSizeConstraint(QLayout::SetFixedSize);
}

BackgroundAlignDialog::Placement BackgroundAlignDialog::Chosen() const {
  // Any state other than the resize button checked counts as Center.
  return resizeRadio->isChecked() ? Placement::ResizeCanvas : Placement::Center;
}

void BackgroundAlignDialog::Choose(Placement placement) {
  (placement == Placement::ResizeCanvas ? resizeRadio : centerRadio)->setChecked(true);
}

}  // namespace plumavo
