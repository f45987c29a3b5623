/*
 * Builds the Gradient Editor dialog and its preview widget. The preview owns a GradientPainter and
 * repaints whenever the painter reports a change. Every control change ends in RefreshPreview,
 * which pushes all five values into that painter between BeginUpdate and EndUpdate. Load sets the
 * controls with their signals blocked and then refreshes once. Settings reads the same controls
 * back, storing the style as the list index rather than the painter's style number. A colour pick
 * asks whichever Prompter the stored function returns at the moment of the click.
 */
#include "app/dialogs/gradient_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/session/prompts.h"
#include "app/window/widgets.h"

namespace plumavo {

namespace {
constexpr BgrColor kNavy = 0x800000;
constexpr BgrColor kAqua = 0xFFFF00;
constexpr int kDefaultStyleIndex = 10;  // "Linear - Vertical"

// Caption text for the rotation and shift sliders; -25 becomes "-25%".
QString Percent(int v) { return QString::number(v) + "%"; }
}  // namespace

GradientPreview::GradientPreview(QWidget* parent) : QWidget(parent) {
  // The painter is given the widget's fixed size, but paintEvent still stretches whatever pattern
  // it gets over rect().
  setFixedSize(140, 100);
  gradient_.Width = 140;
  gradient_.Height = 100;
  // Any change the painter reports schedules a Qt repaint; update() merges repeated requests into
  // one paintEvent.
  gradient_.OnChange = [this] { update(); };
}

void GradientPreview::paintEvent(QPaintEvent*) {
  // Nothing is drawn while the painter is in the middle of painting.
  if (gradient_.Painting()) return;
  const Bitmap32& pattern = gradient_.Pattern();
  QPainter p(this);
  // With no pattern yet, the area is filled with the window colour rather than left undrawn.
  if (pattern.Empty()) {
    p.fillRect(rect(), palette().window());
    return;
  }
  // The QImage wraps the pattern's pixels without copying, 4 bytes per pixel and rows Width*4
  // bytes apart, so it is only used inside this call while `pattern` is alive.
  const QImage img(reinterpret_cast<const uchar*>(pattern.Bits()), pattern.Width(), pattern.Height(),
                   qsizetype(pattern.Width()) * 4, QImage::Format_RGB32);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(rect(), img);
}

// Wraps the reference in a lambda that always returns the same Prompter, so the caller must keep
// `prompts` alive for as long as the dialog.
GradientDialog::GradientDialog(Prompter& prompts, QWidget* parent)
    : GradientDialog([&prompts]() -> Prompter& { return prompts; }, parent) {}

GradientDialog::GradientDialog(std::function<Prompter&()> prompts, QWidget* parent)
    : QDialog(parent), prompts_(std::move(prompts)) {
  setWindowTitle("Gradient Editor");
  // A fixed-size dialog with only a title and a close button.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  colorsGroup = new QGroupBox("Colors", this);
  auto* fromLabel = new QLabel("From:", colorsGroup);
  colorBeginSwatch = new ColorSwatch(colorsGroup);
  colorBeginSwatch->setFixedSize(108, 32);
  colorBeginSwatch->SetColor(kNavy);
  auto* toLabel = new QLabel("To:", colorsGroup);
  colorEndSwatch = new ColorSwatch(colorsGroup);
  colorEndSwatch->setFixedSize(108, 32);
  colorEndSwatch->SetColor(kAqua);
  auto* colors = new QVBoxLayout(colorsGroup);
  colors->addWidget(fromLabel);
  colors->addWidget(colorBeginSwatch);
  colors->addWidget(toLabel);
  colors->addWidget(colorEndSwatch);
  colors->addStretch();

  previewGroup = new QGroupBox("Preview", this);
  Gradient = new GradientPreview(previewGroup);
  auto* preview = new QVBoxLayout(previewGroup);
  preview->addWidget(Gradient, 0, Qt::AlignCenter);

  optionsGroup = new QGroupBox("Options", this);
  auto* styleLabel = new QLabel("Style:", optionsGroup);
  gradientStyleList = new QComboBox(optionsGroup);
  // The list holds GradientStyleCaptions in order; RefreshPreview depends on that order when it
  // turns an index into a GradientStyle.
  for (const char* caption : GradientStyleCaptions()) gradientStyleList->addItem(caption);
  auto* rotationCaption = new QLabel("Rotation:", optionsGroup);
  rotationSlider = new QSlider(Qt::Horizontal, optionsGroup);
  // Both sliders run from -100 to 100 percent, a range that Settings can narrow to int8_t without
  // loss.
  rotationSlider->setRange(-100, 100);
  rotationLabel = new QLabel("0%", optionsGroup);
  rotationLabel->setMinimumWidth(36);
  auto* shiftCaption = new QLabel("Shift:", optionsGroup);
  shiftSlider = new QSlider(Qt::Horizontal, optionsGroup);
  shiftSlider->setRange(-100, 100);
  shiftLabel = new QLabel("0%", optionsGroup);
  shiftLabel->setMinimumWidth(36);
  auto* options = new QGridLayout(optionsGroup);
  options->addWidget(styleLabel, 0, 0);
  options->addWidget(gradientStyleList, 0, 1, 1, 2);
  options->addWidget(rotationCaption, 1, 0);
  options->addWidget(rotationSlider, 1, 1);
  options->addWidget(rotationLabel, 1, 2);
  options->addWidget(shiftCaption, 2, 0);
  options->addWidget(shiftSlider, 2, 1);
  options->addWidget(shiftLabel, 2, 2);

  okButton = new QPushButton("OK", this);
  okButton->setDefault(true);
  cancelButton = new QPushButton("Cancel", this);
  defaultButton = new QPushButton("&Default", this);

  auto* top = new QHBoxLayout;
  top->addWidget(colorsGroup);
  top->addWidget(previewGroup);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaultButton);
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addWidget(optionsGroup);
  root->addLayout(buttons);
  // The layout decides the size, so every caption fits at any font size.
  root->setSizeConstraint(QLayout::SetFixedSize);

  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(defaultButton, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  connect(gradientStyleList, &QComboBox::currentIndexChanged, this, [this](int) { RefreshPreview(); });
  connect(rotationSlider, &QSlider::valueChanged, this, [this](int v) {
    rotationLabel->setText(Percent(v));
    RefreshPreview();
  });
  connect(shiftSlider, &QSlider::valueChanged, this, [this](int v) {
    shiftLabel->setText(Percent(v));
    RefreshPreview();
  });
  // Swatches are not buttons; each one opens the colour prompt for itself through its OnMouseDown
  // callback.
  colorBeginSwatch->OnMouseDown = [this] { PickColor(colorBeginSwatch); };
  colorEndSwatch->OnMouseDown = [this] { PickColor(colorEndSwatch); };

  // Moving the list off its first item fires currentIndexChanged and so refreshes; the explicit
  // call after it builds the preview even if no signal fires.
  gradientStyleList->setCurrentIndex(kDefaultStyleIndex);
  RefreshPreview();
}

void GradientDialog::PickColor(ColorSwatch* swatch) {
  // When ChooseColor yields nothing, as on a cancelled choice, the swatch and the preview stay as
  // they were.
  if (const auto c = prompts_().ChooseColor(swatch->Color())) {
    swatch->SetColor(*c);
    RefreshPreview();
  }
}

void GradientDialog::RefreshPreview() {
  GradientPainter& g = Gradient->Gradient();
  g.BeginUpdate();
  g.SetColorBegin(colorBeginSwatch->Color());
  g.SetColorEnd(colorEndSwatch->Color());
  // Painter style numbers are one above the list index, so list index 10 becomes
  // GradientStyle(11).
  g.SetStyle(GradientStyle(gradientStyleList->currentIndex() + 1));
  g.SetRotation(rotationSlider->value());
  g.SetShift(shiftSlider->value());
  g.EndUpdate();
}

// The defaults go through Load, so the controls, the captions and the preview all change together.
void GradientDialog::RestoreDefaults() { Load(GradientSettings{kNavy, kAqua, kDefaultStyleIndex, 0, 0}); }

void GradientDialog::Load(const GradientSettings& s) {
  {
    // One rebuild for the whole load instead of one per control.
    const QSignalBlocker b1(gradientStyleList), b2(rotationSlider), b3(shiftSlider);
    colorBeginSwatch->SetColor(s.ColorBegin);
    colorEndSwatch->SetColor(s.ColorEnd);
    // A stored style past the end of the list falls back to the default; Style 40 with fewer items
    // selects index 10.
    gradientStyleList->setCurrentIndex(s.Style < gradientStyleList->count() ? s.Style : kDefaultStyleIndex);
    rotationSlider->setValue(s.Rotation);
    shiftSlider->setValue(s.Shift);
    // The captions are set here because the blocked valueChanged signals will not set them. They
    // read the slider back, so a Rotation of 150 shows as the clamped "100%".
    rotationLabel->setText(Percent(rotationSlider->value()));
    shiftLabel->setText(Percent(shiftSlider->value()));
  }
  // Runs after the blockers go out of scope, so it is the one refresh for the whole load.
  RefreshPreview();
}

GradientSettings GradientDialog::Settings() const {
  // Style is written as the list index, which is what Load expects to get back.
  return {colorBeginSwatch->Color(), colorEndSwatch->Color(), uint8_t(gradientStyleList->currentIndex()),
          int8_t(rotationSlider->value()), int8_t(shiftSlider->value())};
}

}  // namespace plumavo
