/*
 * Builds the export size dialog. The picture can be sized by scale, by width, by height, or by
 * print size and dpi, with a stacked page for each choice and a detail field. Prepare must come
 * first: it gives the project's size and the estimate callback. Every change then runs Update,
 * which works out the scale with ScaleFor, caps the detail, asks the callback for pixels, memory,
 * disk and time, shows any refusal, and disables OK while there is one. updating_ blocks these
 * reactions while fields are set from code. Load and Store keep the fields under the "Export"
 * settings key.
 */
#include "app/dialogs/export_size_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/settings/settings_store.h"

namespace plumavo {

namespace {

constexpr const char* kExportKey = "Export";
constexpr double kCentimetresPerInch = 2.54;

// A row of widgets with a caption after each, for one page of the size.
QWidget* Row(std::initializer_list<std::pair<QWidget*, const char*>> parts) {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  for (const auto& [widget, caption] : parts) {
    row->addWidget(widget);
    // A null or empty caption adds no label.
    if (caption != nullptr && *caption != '\0') row->addWidget(new QLabel(caption, page));
  }
  row->addStretch();
  return page;
}

template <class Field>
Field* Named(Field* field, const char* name) {
  // The object name makes the widget findable by name.
  field->setObjectName(name);
  return field;
}

// A stored number, held to the field's range (the settings file is anyone's).
double StoredNumber(const SettingsStore& store, const char* name, double fallback, double lo, double hi) {
  bool ok = false;
  const double v = store.ReadString(kExportKey, name).toDouble(&ok);
  // A value that is not a number, or is infinite or NaN, gives the fallback. Anything else is
  // clamped, so a stored dpi of 9999 comes back as 4800.
  return ok && std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

ExportSizeDialog::ExportSizeDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export Size");
  setObjectName("exportSizeDialog");

  sizeByList_ = Named(new QComboBox(this), "sizeByList");
  // The item order matches the page order below and the kScale to kPrintSize indexes used in Size.
  sizeByList_->addItems({"Scale", "Width in pixels", "Height in pixels", "Print size"});

  scaleField_ = Named(new QDoubleSpinBox, "scaleField");
  scaleField_->setRange(1.0, double(kMaxScaledSide));
  scaleField_->setDecimals(2);
  scaleField_->setSingleStep(0.5);
  widthField_ = Named(new QSpinBox, "widthField");
  widthField_->setRange(1, kMaxScaledSide);
  heightField_ = Named(new QSpinBox, "heightField");
  heightField_->setRange(1, kMaxScaledSide);
  printWidthField_ = Named(new QDoubleSpinBox, "printWidthField");
  printHeightField_ = Named(new QDoubleSpinBox, "printHeightField");
  for (QDoubleSpinBox* f : {printWidthField_, printHeightField_}) {
    f->setRange(0.1, 100000.0);
    f->setDecimals(2);
  }
  unitList_ = Named(new QComboBox, "unitList");
  unitList_->addItems({"cm", "in"});
  dpiField_ = Named(new QSpinBox, "dpiField");
  dpiField_->setRange(1, 4800);
  dpiField_->setValue(300);

  sizePages_ = new QStackedWidget(this);
  sizePages_->addWidget(Row({{scaleField_, "times the project's size"}}));
  sizePages_->addWidget(Row({{widthField_, "pixels wide"}}));
  sizePages_->addWidget(Row({{heightField_, "pixels high"}}));
  sizePages_->addWidget(Row({{printWidthField_, "x"}, {printHeightField_, ""}, {unitList_, "at"}, {dpiField_, "dpi"}}));

  detailField_ = Named(new QSpinBox(this), "detailField");
  // The detail starts at 1 to 1, and Update raises its maximum once a scale is known.
  detailField_->setRange(1, 1);
  detailField_->setToolTip(
      "Detail D runs D x D times the loops and makes each dot and brush D times smaller than the "
      "enlargement would: the picture covers the same area with finer strokes.");

  pixelsLabel_ = Named(new QLabel(this), "pixelsLabel");
  memoryLabel_ = Named(new QLabel(this), "memoryLabel");
  diskLabel_ = Named(new QLabel(this), "diskLabel");
  timeLabel_ = Named(new QLabel(this), "timeLabel");
  problemLabel_ = Named(new QLabel(this), "problemLabel");
  problemLabel_->setWordWrap(true);
  problemLabel_->setStyleSheet("color: #b00000");

  auto* form = new QFormLayout;
  form->addRow("&Size:", sizeByList_);
  form->addRow("", sizePages_);
  form->addRow("&Detail:", Row({{detailField_, "finer strokes, more loops"}}));
  form->addRow("Picture:", pixelsLabel_);
  form->addRow("Memory:", memoryLabel_);
  form->addRow("Disk:", diskLabel_);
  form->addRow("Time:", timeLabel_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  okButton_ = buttons->button(QDialogButtonBox::Ok);
  okButton_->setObjectName("okButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(problemLabel_);
  column->addWidget(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(sizeByList_, &QComboBox::currentIndexChanged, this, [this](int i) { SizeByChange(i); });
  connect(scaleField_, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
  connect(widthField_, &QSpinBox::valueChanged, this, [this] { Update(); });
  connect(heightField_, &QSpinBox::valueChanged, this, [this] { Update(); });
  connect(printWidthField_, &QDoubleSpinBox::valueChanged, this, [this] { PrintWidthChange(); });
  connect(printHeightField_, &QDoubleSpinBox::valueChanged, this, [this] { PrintHeightChange(); });
  connect(dpiField_, &QSpinBox::valueChanged, this, [this] { Update(); });
  connect(detailField_, &QSpinBox::valueChanged, this, [this] { Update(); });
  connect(unitList_, &QComboBox::currentIndexChanged, this, [this] {
    // The same paper in the other unit.
    const double factor = unitList_->currentIndex() == 1 ? 1.0 / kCentimetresPerInch : kCentimetresPerInch;
    updating_ = true;
    printWidthField_->setValue(printWidthField_->value() * factor);
    printHeightField_->setValue(printHeightField_->value() * factor);
    updating_ = false;
    Update();
  });
}

// This is 1.0 for inches and 2.54 for centimetres.
double ExportSizeDialog::UnitsPerInch() const { return unitList_->currentIndex() == 1 ? 1.0 : kCentimetresPerInch; }

void ExportSizeDialog::Prepare(int32_t projectWidth, int32_t projectHeight,
                               std::function<PosterEstimate(PictureScale)> estimate) {
  // A size of at least 1 keeps the print side ratios from dividing by zero.
  projectWidth_ = std::max(projectWidth, 1);
  projectHeight_ = std::max(projectHeight, 1);
  estimate_ = std::move(estimate);
  // The print height is derived from the width for this project, and Update then fills the labels.
  PrintWidthChange();
  Update();
}

PosterSize ExportSizeDialog::Size() const {
  PosterSize size;
  size.Detail = detailField_->value();
  switch (sizeByList_->currentIndex()) {
    // Only the chosen way fills its member of size, and the others keep PosterSize's defaults.
    case kWidth: size.Width = widthField_->value(); break;
    case kHeight: size.Height = heightField_->value(); break;
    case kPrintSize:
      // Print size gives only a width in pixels, the print width divided by the units per inch
      // times the dpi. For example, 60 cm / 2.54 * 300 = 7086.6, which rounds to 7087. The print
      // height already follows the project's proportions.
      size.Width = int32_t(std::lround(printWidthField_->value() / UnitsPerInch() * dpiField_->value()));
      break;
    default: size.Scale = scaleField_->value(); break;
  }
  return size;
}

// A DPI is reported only for print size. Otherwise it is 0, which tells ExportImage there is none.
double ExportSizeDialog::Dpi() const { return sizeByList_->currentIndex() == kPrintSize ? dpiField_->value() : 0; }

PictureScale ExportSizeDialog::Scale(std::string& why) const {
  return ScaleFor(Size(), projectWidth_, projectHeight_, why);
}

void ExportSizeDialog::SizeByChange(int index) {
  // The index is clamped to the existing pages.
  sizePages_->setCurrentIndex(std::clamp(index, 0, sizePages_->count() - 1));
  Update();
}

// The print height follows the width, and the width the height, so that
// the paper has the picture's proportions.
void ExportSizeDialog::FollowPrintSide(QDoubleSpinBox* changed, QDoubleSpinBox* other, double otherPerChanged) {
  // Setting the other side fires its own change, which lands here while updating_ is set and
  // returns. For an 800 x 600 project, a width of 60 sets the height to 45.
  if (updating_) return;
  updating_ = true;
  other->setValue(changed->value() * otherPerChanged);
  updating_ = false;
  Update();
}

void ExportSizeDialog::PrintWidthChange() {
  FollowPrintSide(printWidthField_, printHeightField_, double(projectHeight_) / projectWidth_);
}

void ExportSizeDialog::PrintHeightChange() {
  FollowPrintSide(printHeightField_, printWidthField_, double(projectWidth_) / projectHeight_);
}

void ExportSizeDialog::Update() {
  if (updating_) return;
  // The detail goes up to the scale; its range follows without asking for
  // an estimate of its own.
  PosterSize one = Size();
  // Detail 1 gives the plain enlargement the detail may reach.
  one.Detail = 1;
  std::string why;
  const PictureScale reach = ScaleFor(one, projectWidth_, projectHeight_, why);
  updating_ = true;
  // For a scale of 3.5 the maximum is 3. The 1e-9 lets a scale computed as 2.9999999999 still
  // allow 3. The guard is needed because lowering the maximum can clamp the value and fire
  // valueChanged.
  detailField_->setMaximum(std::max(1, int(std::floor(reach.Scale + 1e-9))));
  updating_ = false;

  const PictureScale scale = Scale(why);
  // An estimate is asked for only when the size itself is possible. The estimate's refusal then
  // becomes the problem shown.
  if (why.empty() && estimate_) {
    const PosterEstimate e = estimate_(scale);
    pixelsLabel_->setText(QString("%1 x %2 pixels").arg(e.Width).arg(e.Height));
    memoryLabel_->setText(QString("about %1").arg(QString::fromStdString(ReadableBytes(e.MemoryBytes))));
    const QString free = e.FreeDiskKnown ? QString::fromStdString(ReadableBytes(e.FreeDiskBytes)) : QString("?");
    diskLabel_->setText(QString("up to %1 (%2 free)").arg(QString::fromStdString(ReadableBytes(e.DiskBytes)), free));
    const QString time = QString::fromStdString(ReadableSeconds(e.Seconds));
    // A time under a second is shown without "about".
    timeLabel_->setText(e.Seconds < 1 ? time : "about " + time);
    why = e.Refusal;
  } else {
    for (QLabel* l : {pixelsLabel_, memoryLabel_, diskLabel_, timeLabel_}) l->setText("-");
  }
  problemLabel_->setText(QString::fromStdString(why));
  problemLabel_->setVisible(!why.empty());
  // OK is enabled only while there is no problem of either kind.
  okButton_->setEnabled(why.empty());
}

void ExportSizeDialog::Load(const SettingsStore& store) {
  // updating_ is held while the fields are set, so none of them runs Update or re-derives a print
  // side.
  updating_ = true;
  // The stored choice is clamped to the list and truncated to an index.
  sizeByList_->setCurrentIndex(int(StoredNumber(store, "Size By", kScale, kScale, kPrintSize)));
  sizePages_->setCurrentIndex(sizeByList_->currentIndex());
  scaleField_->setValue(StoredNumber(store, "Scale", 1.0, 1.0, kMaxScaledSide));
  widthField_->setValue(int(StoredNumber(store, "Width", projectWidth_, 1, kMaxScaledSide)));
  heightField_->setValue(int(StoredNumber(store, "Height", projectHeight_, 1, kMaxScaledSide)));
  unitList_->setCurrentIndex(int(StoredNumber(store, "Print Unit", 0, 0, 1)));
  printWidthField_->setValue(StoredNumber(store, "Print Width", 60.0, 0.1, 100000.0));
  dpiField_->setValue(int(StoredNumber(store, "Dpi", 300, 1, 4800)));
  // The detail maximum is raised first, so the stored detail is not clipped by the cap left from
  // the last project. Update lowers it again through PrintWidthChange below.
  detailField_->setMaximum(kMaxScaledSide);
  detailField_->setValue(int(StoredNumber(store, "Detail", 1, 1, kMaxScaledSide)));
  updating_ = false;
  // The print height is not stored. It is derived from the width here, and Update then runs once
  // for all fields.
  PrintWidthChange();
}

void ExportSizeDialog::Store(SettingsStore& store) const {
  const auto put = [&](const char* name, double v) {
    // Ten significant digits keep each value as it appears in the fields. A failed write is only
    // logged.
    if (!store.WriteString(kExportKey, name, QString::number(v, 'g', 10)))
      std::fprintf(stderr, "plumavo: the export size's %s could not be kept in the settings\n", name);
  };
  put("Size By", sizeByList_->currentIndex());
  put("Scale", scaleField_->value());
  put("Width", widthField_->value());
  put("Height", heightField_->value());
  put("Print Unit", unitList_->currentIndex());
  put("Print Width", printWidthField_->value());
  put("Dpi", dpiField_->value());
  put("Detail", detailField_->value());
}

}  // namespace plumavo
