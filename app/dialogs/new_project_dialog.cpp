/*
 * Builds the New Project dialog: two radio buttons that choose affine or projective shaping, and
 * two number fields for the canvas width and height, set side by side above OK and Cancel. The
 * caller presets the size, runs the dialog, and then reads Mode, WidthValue and HeightValue. OK
 * goes through AcceptIfValid, which has each field check its text through the prompter before the
 * dialog closes. The prompter is fetched through the stored function at each check, so a replaced
 * prompter is used from then on.
 */
#include "app/dialogs/new_project_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/session/prompts.h"
#include "app/window/number_edit.h"

namespace plumavo {

NewProjectDialog::NewProjectDialog(std::function<Prompter&()> prompts, QWidget* parent)
    : QDialog(parent), prompts_(std::move(prompts)) {
  setWindowTitle("New Project");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  styleGroup = new QGroupBox("Shaping Mode", this);
  auto* modes = new QVBoxLayout(styleGroup);
  affineRadio = new QRadioButton("Affine", styleGroup);
  projectiveRadio = new QRadioButton("Projective", styleGroup);
  // One radio is checked from the start, so Mode always has a definite answer, Affine by default.
  affineRadio->setChecked(true);
  modes->addWidget(affineRadio);
  modes->addWidget(projectiveRadio);

  sizeGroup = new QGroupBox("Canvas Size", this);
  auto* grid = new QGridLayout(sizeGroup);
  auto* widthLabel = new QLabel("Width:", sizeGroup);
  widthField = new NumberEdit(kMinProjectSize, kMaxProjectSize, kDefaultProjectWidth, 4, NumberEdit::OutOfRange::Limit,
                              sizeGroup);
  auto* widthUnit = new QLabel("Pixels", sizeGroup);
  auto* heightLabel = new QLabel("Height:", sizeGroup);
  heightField = new NumberEdit(kMinProjectSize, kMaxProjectSize, kDefaultProjectHeight, 4,
                               NumberEdit::OutOfRange::Limit, sizeGroup);
  auto* heightUnit = new QLabel("Pixels", sizeGroup);
  grid->addWidget(widthLabel, 0, 0);
  grid->addWidget(widthField, 0, 1);
  grid->addWidget(widthUnit, 0, 2);
  grid->addWidget(heightLabel, 1, 0);
  grid->addWidget(heightField, 1, 1);
  grid->addWidget(heightUnit, 1, 2);

  okButton = new QPushButton("OK", this);
  cancelButton = new QPushButton("Cancel", this);
  // Enter always means OK, whichever button has the focus; Esc is Cancel.
  okButton->setAutoDefault(false);
  cancelButton->setAutoDefault(false);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, [this] { AcceptIfValid(); });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(styleGroup);
  top->addWidget(sizeGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* col = new QVBoxLayout(this);
  col->addLayout(top);
  col->addLayout(buttons);
  // A fixed size constraint makes the dialog take its layout's size hint and keeps the user from
  // resizing it.
  col->setSizeConstraint(QLayout::SetFixedSize);
}

void NewProjectDialog::Preset(int width, int height) {
  widthField->SetNumber(width);
  heightField->SetNumber(height);
}

ShapeMode NewProjectDialog::Mode() const {
  return projectiveRadio->isChecked() ? ShapeMode::Projective : ShapeMode::Affine;
}
int NewProjectDialog::WidthValue() const { return widthField->Number(); }
int NewProjectDialog::HeightValue() const { return heightField->Number(); }

void NewProjectDialog::FocusWidth() { widthField->setFocus(Qt::OtherFocusReason); }

void NewProjectDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The base show runs first; the width field then gets the focus on every showing, so typing
  // starts there.
  FocusWidth();
}

void NewProjectDialog::AcceptIfValid() {
  // Height is checked only once width passes. Either check returning false leaves the dialog open
  // and not accepted.
  if (!widthField->Check(prompts_())) return;
  if (!heightField->Check(prompts_())) return;
  accept();
}

}  // namespace plumavo
