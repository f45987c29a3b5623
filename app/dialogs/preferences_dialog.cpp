/*
 * Builds the Preferences dialog from three groups of controls (rendering, animation and large
 * pictures) and moves their values between the controls, the settings store and the program.
 * LoadPreferences reads the store, hands the values to the apply callback and shows them. OK
 * checks the three number fields through the prompter; StorePreferences then writes the values and
 * applies them only when the write succeeds. Values and SetValues convert between the controls and
 * a StoredPreferences, and SetValues limits each value to its control's range. The store, prompter
 * and apply callback are reached through the constructor's functions at the moment of use, so
 * replaced ones take effect.
 */
#include "app/dialogs/preferences_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/session/prompts.h"
#include "app/settings/settings_store.h"
#include "app/window/number_edit.h"
#include "render/ifs/renderer.h"

namespace plumavo {

namespace {

// The slider and frame-rate field use the same limits as the settings descriptions.
constexpr int kMinFrameRate = settings::kFrameRate.Min, kMaxFrameRate = settings::kFrameRate.Max;
constexpr int kMinQuality = settings::kAnimationQuality.Min, kMaxQuality = settings::kAnimationQuality.Max;

// The loop field's arrows move by a thousand loops.
class LoopsEdit : public NumberEdit {
 public:
  using NumberEdit::NumberEdit;

 protected:
  // A step of 1 becomes 1000 and a step of -2 becomes -2000 before the base class handles it.
  void stepBy(int steps) override { NumberEdit::stepBy(steps * 1000); }
};

}  // namespace

PreferencesDialog::PreferencesDialog(std::function<SettingsStore&()> store, std::function<Prompter&()> prompts,
                                     std::function<void(const StoredPreferences&)> apply, QWidget* parent)
    : QDialog(parent), store_(std::move(store)), prompts_(std::move(prompts)), apply_(std::move(apply)) {
  setWindowTitle("Preferences");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // A default-constructed StoredPreferences supplies the fields' initial numbers; SetValues at the
  // end then puts every control, the checkboxes and the slider included, on these defaults.
  const StoredPreferences d;

  renderingGroup = new QGroupBox("Rendering Options", this);
  auto* rendering = new QGridLayout(renderingGroup);
  timesLabel = new QLabel("Rendering Loops:", renderingGroup);
  loopsField = new LoopsEdit(kMinRenderingLoops, kMaxRenderingLoops, d.RenderingLoops, 7, NumberEdit::OutOfRange::Limit,
                             renderingGroup);
  realTimeCheck = new QCheckBox("Real-time Rendering", renderingGroup);
  antialiasedCheck = new QCheckBox("Antialiasing", renderingGroup);
  rendering->addWidget(timesLabel, 0, 0);
  rendering->addWidget(loopsField, 0, 1);
  rendering->addWidget(realTimeCheck, 1, 0, 1, 2);
  rendering->addWidget(antialiasedCheck, 2, 0, 1, 2);

  animationGroup = new QGroupBox("Animation Options", this);
  auto* animation = new QGridLayout(animationGroup);
  qualityCaptionLabel = new QLabel("Quality:", animationGroup);
  qualitySlider = new QSlider(Qt::Horizontal, animationGroup);
  qualitySlider->setRange(kMinQuality, kMaxQuality);
  qualityLabel = new QLabel(animationGroup);
  // Reserves the width of "100%" so the layout does not shift as the number gains or loses digits.
  qualityLabel->setMinimumWidth(qualityLabel->fontMetrics().horizontalAdvance("100%"));
  rateLabel = new QLabel("Frame Rate:", animationGroup);
  frameRateField =
      new NumberEdit(kMinFrameRate, kMaxFrameRate, d.FrameRate, 2, NumberEdit::OutOfRange::Limit, animationGroup);
  rateUnitLabel = new QLabel("Frames/Second", animationGroup);
  animation->addWidget(qualityCaptionLabel, 0, 0);
  animation->addWidget(qualitySlider, 0, 1);
  animation->addWidget(qualityLabel, 0, 2);
  animation->addWidget(rateLabel, 1, 0);
  animation->addWidget(frameRateField, 1, 1);
  animation->addWidget(rateUnitLabel, 1, 2);
  // Each slider move rewrites the percent label through AnimQualityChange.
  connect(qualitySlider, &QSlider::valueChanged, this, [this](int v) { AnimQualityChange(v); });

  largePictureGroup = new QGroupBox("Large Pictures", this);
  auto* large = new QGridLayout(largePictureGroup);
  memoryLabel = new QLabel("Memory:", largePictureGroup);
  memoryField = new NumberEdit(settings::kPosterMemory.Min, settings::kPosterMemory.Max, d.PosterMemory, 7,
                               NumberEdit::OutOfRange::Limit, largePictureGroup);
  memoryField->setObjectName("memoryField");
  memoryField->setToolTip("The most memory an export or print larger than the project may take");
  memoryUnitLabel = new QLabel("MB", largePictureGroup);
  large->addWidget(memoryLabel, 0, 0);
  large->addWidget(memoryField, 0, 1);
  large->addWidget(memoryUnitLabel, 0, 2);

  defaultButton = new QPushButton("&Default", this);
  okButton = new QPushButton("Ok", this);
  cancelButton = new QPushButton("Cancel", this);
  // Enter always means OK, whichever button has the focus; Esc is Cancel.
  for (QPushButton* b : {defaultButton, okButton, cancelButton}) b->setAutoDefault(false);
  okButton->setDefault(true);
  connect(defaultButton, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
  connect(okButton, &QPushButton::clicked, this, [this] { AcceptIfValid(); });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaultButton);
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* col = new QVBoxLayout(this);
  col->addWidget(renderingGroup);
  col->addWidget(animationGroup);
  col->addWidget(largePictureGroup);
  col->addLayout(buttons);
  col->setSizeConstraint(QLayout::SetFixedSize);

  SetValues(d);
}

StoredPreferences PreferencesDialog::Values() const {
  StoredPreferences p;
  p.RenderingLoops = loopsField->Number();
  p.RealTimeRendering = realTimeCheck->isChecked();
  p.Antialiased = antialiasedCheck->isChecked();
  p.AnimationQuality = qualitySlider->value();
  p.FrameRate = frameRateField->Number();
  p.PosterMemory = memoryField->Number();
  return p;
}

void PreferencesDialog::SetValues(const StoredPreferences& p) {
  // Clamping keeps a stored value outside a control's range out of the control: a stored loop
  // count above the maximum shows as the maximum.
  loopsField->SetNumber(std::clamp(p.RenderingLoops, loopsField->Minimum(), loopsField->Maximum()));
  realTimeCheck->setChecked(p.RealTimeRendering);
  antialiasedCheck->setChecked(p.Antialiased);
  qualitySlider->setValue(std::clamp(p.AnimationQuality, kMinQuality, kMaxQuality));
  // Called directly because setValue emits valueChanged only when the value actually changes, and
  // the label would otherwise keep an old text.
  AnimQualityChange(qualitySlider->value());
  frameRateField->SetNumber(std::clamp(p.FrameRate, frameRateField->Minimum(), frameRateField->Maximum()));
  memoryField->SetNumber(std::clamp(p.PosterMemory, memoryField->Minimum(), memoryField->Maximum()));
}

void PreferencesDialog::LoadPreferences() {
  // An empty apply function is skipped; the controls are set either way.
  const StoredPreferences p = plumavo::LoadPreferences(store_());
  if (apply_) apply_(p);
  SetValues(p);
}

void PreferencesDialog::StorePreferences() {
  const StoredPreferences d;
  // For example, a frame rate above the field's maximum is stored as the default frame rate, not
  // as the maximum.
  StoredPreferences p = Values();
  // Unreadable fields fall back to their defaults (OK has checked them).
  if (loopsField->Number() < loopsField->Minimum() || loopsField->Number() > loopsField->Maximum())
    p.RenderingLoops = d.RenderingLoops;
  if (frameRateField->Number() < frameRateField->Minimum() || frameRateField->Number() > frameRateField->Maximum())
    p.FrameRate = d.FrameRate;
  if (memoryField->Number() < memoryField->Minimum() || memoryField->Number() > memoryField->Maximum())
    p.PosterMemory = d.PosterMemory;
  if (!plumavo::StorePreferences(store_(), p)) return;  // the program keeps its previous values
  if (apply_) apply_(p);
}

void PreferencesDialog::AcceptIfValid() {
  // Fields are checked in screen order. The first failure stops here, so the dialog stays open and
  // nothing is stored.
  if (!loopsField->Check(prompts_())) return;
  if (!frameRateField->Check(prompts_())) return;
  if (!memoryField->Check(prompts_())) return;
  StorePreferences();
  accept();
}

// Only the controls change; nothing is stored or applied until OK.
void PreferencesDialog::RestoreDefaults() { SetValues(StoredPreferences{}); }

// Position 75, for example, shows "75%".
void PreferencesDialog::AnimQualityChange(int position) { qualityLabel->setText(QString::number(position) + "%"); }

}  // namespace plumavo
