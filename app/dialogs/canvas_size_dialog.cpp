/*
 * Builds the "Size and Color" dialog: width and height fields limited to the project size range, a
 * check box that copies the background image's size into them, and a colour swatch with a palette
 * beside it. Load fills the controls from the project before each showing, and the getters read
 * them back after OK. Prompts are fetched through prompts_ at each use, so the window's current
 * Prompter is always the one used.
 */
#include "app/dialogs/canvas_size_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/session/prompts.h"
#include "app/window/number_edit.h"
#include "app/window/resource_pictures.h"
#include "app/window/widgets.h"
#include "model/project.h"

namespace plumavo {

CanvasSizeDialog::CanvasSizeDialog(std::function<Prompter&()> prompts, QWidget* parent)
    : QDialog(parent), prompts_(std::move(prompts)) {
  setWindowTitle("Size and Color");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  sizeGroup = new QGroupBox("Canvas Size", this);
  auto* grid = new QGridLayout(sizeGroup);
  auto* widthLabel = new QLabel("Width:", sizeGroup);
  widthField = new NumberEdit(kMinProjectSize, kMaxProjectSize, kDefaultProjectWidth, 4, NumberEdit::OutOfRange::Keep,
                              sizeGroup);
  auto* widthUnit = new QLabel("Pixels", sizeGroup);
  auto* heightLabel = new QLabel("Height:", sizeGroup);
  heightField = new NumberEdit(kMinProjectSize, kMaxProjectSize, kDefaultProjectHeight, 4, NumberEdit::OutOfRange::Keep,
                               sizeGroup);
  auto* heightUnit = new QLabel("Pixels", sizeGroup);
  resizeCheck = new QCheckBox("Resize to Fit the Background Image", sizeGroup);
  grid->addWidget(widthLabel, 0, 0);
  grid->addWidget(widthField, 0, 1);
  grid->addWidget(widthUnit, 0, 2);
  grid->addWidget(heightLabel, 1, 0);
  grid->addWidget(heightField, 1, 1);
  grid->addWidget(heightUnit, 1, 2);
  grid->addWidget(resizeCheck, 2, 0, 1, 3);
  // Only a click by the user reaches TakeBackgroundSize, so setChecked in Load does not copy any
  // size.
  connect(resizeCheck, &QCheckBox::clicked, this, [this](bool checked) { TakeBackgroundSize(checked); });

  backColorGroup = new QGroupBox("Background Color", this);
  auto* colorRow = new QHBoxLayout(backColorGroup);
  backColorSwatch = new ColorSwatch(backColorGroup);
  backColorSwatch->setFixedSize(32, 48);
  backColorSwatch->OnMouseDown = [this] { BackColorSwatchMouseDown(); };
  palettePanel = new QWidget(backColorGroup);
  palettePanel->setFixedSize(155, 46);
  backColorPicture = new PalettePicture(palettePanel);
  backColorPicture->setGeometry(0, 0, 155, 46);
  backColorPicture->SetPicture(DecodedResourcePictures().ColorPanel);
  // Hovering over the palette previews a colour in the swatch, and a pick sets it.
  backColorPicture->OnPreview = [this](BgrColor c) { backColorSwatch->SetColor(c); };
  backColorPicture->OnPick = [this](BgrColor c) { backColorSwatch->SetColor(c); };
  colorRow->addWidget(backColorSwatch);
  colorRow->addWidget(palettePanel);
  colorRow->addStretch();

  okButton = new QPushButton("OK", this);
  okButton->setDefault(true);
  cancelButton = new QPushButton("Cancel", this);
  connect(okButton, &QPushButton::clicked, this, [this] { AcceptIfValid(); });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* col = new QVBoxLayout(this);
  col->addWidget(sizeGroup);
  col->addWidget(backColorGroup);
  col->addLayout(buttons);
  col->setSizeConstraint(QLayout::SetFixedSize);
}

void CanvasSizeDialog::SetCursors(const QCursor& eyedrop, const QCursor& hand) {
  backColorPicture->setCursor(eyedrop);
  backColorSwatch->setCursor(hand);
}

void CanvasSizeDialog::Load(int width, int height, BgrColor backColor, QSize backgroundSize) {
  widthField->SetNumber(width);
  heightField->SetNumber(height);
  backColorSwatch->SetColor(backColor);
  backgroundSize_ = backgroundSize;
  resizeCheck->setChecked(false);
  // Load clears the check box each time and enables it only when there is a background image.
  resizeCheck->setEnabled(!backgroundSize.isEmpty());
  widthField->setFocus(Qt::OtherFocusReason);
}

int CanvasSizeDialog::WidthValue() const { return widthField->Number(); }
int CanvasSizeDialog::HeightValue() const { return heightField->Number(); }
BgrColor CanvasSizeDialog::BackColor() const { return backColorSwatch->Color(); }

void CanvasSizeDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Focus goes to the width field again on every showing.
  widthField->setFocus(Qt::OtherFocusReason);
}

void CanvasSizeDialog::AcceptIfValid() {
  // The width is checked first. The first field that fails its Check stops the dialog from
  // closing, and the dialog stays open.
  if (!widthField->Check(prompts_())) return;
  if (!heightField->Check(prompts_())) return;
  accept();
}

void CanvasSizeDialog::TakeBackgroundSize(bool checked) {
  // Unchecking leaves the fields as they are. With no background, checking does nothing.
  if (!checked || backgroundSize_.isEmpty()) return;
  widthField->SetNumber(backgroundSize_.width());
  heightField->SetNumber(backgroundSize_.height());
}

void CanvasSizeDialog::BackColorSwatchMouseDown() {
  // A cancelled colour chooser leaves the swatch unchanged.
  const std::optional<BgrColor> c = prompts_().ChooseColor(backColorSwatch->Color());
  if (c) backColorSwatch->SetColor(*c);
}

}  // namespace plumavo
