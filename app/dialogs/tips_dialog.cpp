/*
 * Builds the Tip of the Day dialog: a white panel holding a drawn bulb, a heading and a
 * word-wrapped tip, above a startup checkbox and the Back, Next and Close buttons. ShowFirstTip
 * reads the stored tip state through Store, counts the tips and picks the tip after the last one
 * shown. Back and Next move index_ with wrapping and show the new tip. Close, or Esc, writes the
 * index and checkbox state back through Store and accepts. Each shown tip rereads the file and
 * refreshes count_.
 */
#include "app/dialogs/tips_dialog.h"

#include "canvas/canvas_style.h"  // DataFolder

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/tips.h"
#include "app/settings/preferences.h"

namespace plumavo {

namespace {

// The picture beside the tips: a small light bulb.
QPixmap BulbPicture() {
  // Drawn in code on a transparent pixmap: a round glass, a base crossed by two lines, and a
  // highlight arc.
  QPixmap pm(48, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x80, 0x60, 0x00), 2));
  p.setBrush(QColor(0xFF, 0xE0, 0x40));
  p.drawEllipse(QRectF(6, 4, 36, 36));
  p.setBrush(QColor(0x90, 0x90, 0x90));
  p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
  p.drawRect(QRectF(16, 40, 16, 14));
  p.drawLine(QPointF(16, 45), QPointF(32, 45));
  p.drawLine(QPointF(16, 50), QPointF(32, 50));
  p.setPen(QPen(QColor(0xFF, 0xFF, 0xFF), 2));
  // Qt angles are in sixteenths of a degree, so this draws a quarter arc starting at the top of
  // the circle and running toward its left.
  p.drawArc(QRectF(13, 11, 16, 16), 90 * 16, 90 * 16);
  return pm;
}

}  // namespace

QString TipsDialog::DefaultTipsFile() { return QString::fromStdString(DataFolder()) + "tips/tips.txt"; }

TipsDialog::TipsDialog(QWidget* parent) : QDialog(parent), TipsFile(DefaultTipsFile()) {
  setWindowTitle("Tip of the Day");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(pal);
  auto* picture = new QLabel(panel);
  picture->setPixmap(BulbPicture());
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  headingLabel = new QLabel("Did you know...", panel);
  QFont heading = headingLabel->font();
  heading.setBold(true);
  heading.setPixelSize(16);
  headingLabel->setFont(heading);
  auto* rule = new QFrame(panel);
  rule->setFixedHeight(1);
  rule->setStyleSheet("background-color: #3296C8; border: none;");
  tipsLabel = new QLabel(panel);
  QFont tipFont = tipsLabel->font();
  tipFont.setPixelSize(13);
  tipsLabel->setFont(tipFont);
  tipsLabel->setWordWrap(true);
  // Plain text, so a tip line is never read as rich-text markup.
  tipsLabel->setTextFormat(Qt::PlainText);
  tipsLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  // At least the room of four lines; larger fonts make the text taller, not
  // cut off.
  tipsLabel->setFixedWidth(342);
  tipsLabel->setMinimumHeight(90);
  auto* text = new QVBoxLayout;
  text->addWidget(headingLabel);
  text->addWidget(rule);
  text->addWidget(tipsLabel);
  auto* panelRow = new QHBoxLayout(panel);
  panelRow->addWidget(picture);
  panelRow->addLayout(text);

  showTipsCheck = new QCheckBox("Show tips at startup", this);
  backButton = new QPushButton("<< &Back", this);
  nextButton = new QPushButton("&Next >>", this);
  closeButton = new QPushButton("&Close", this);
  // Enter triggers Close; Back and Next never become the default button when they get the focus.
  closeButton->setDefault(true);
  backButton->setAutoDefault(false);
  nextButton->setAutoDefault(false);
  connect(backButton, &QPushButton::clicked, this, [this] { ShowPreviousTip(); });
  connect(nextButton, &QPushButton::clicked, this, [this] { ShowNextTip(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { CloseTips(); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(showTipsCheck);
  bottom->addStretch();
  bottom->addWidget(backButton);
  bottom->addWidget(nextButton);
  bottom->addWidget(closeButton);

  auto* col = new QVBoxLayout(this);
  col->addWidget(panel);
  col->addLayout(bottom);
  col->setSizeConstraint(QLayout::SetFixedSize);
}

void TipsDialog::ShowFirstTip() {
  const TipState state = LoadTipState(Store());
  showTipsCheck->setChecked(state.ShowTips);
  // count_ is set before FirstTipIndex so the stored index wraps against the file's current
  // length. A missing or empty file gives 0 tips, index 0 and a blank label.
  count_ = int(ReadTips(TipsFile).size());
  index_ = FirstTipIndex(state.Index, count_);
  ShowTip(index_);
}

void TipsDialog::ShowTip(int index) {
  // Cleared first, so an index out of range or an empty file shows nothing rather than the
  // previous tip.
  tipsLabel->clear();
  const QStringList tips = ReadTips(TipsFile);
  count_ = int(tips.size());
  if (index >= 0 && index < count_) tipsLabel->setText(tips[index]);
}

void TipsDialog::ShowNextTip() {
  // With 3 tips, Next from 2 goes to 0, and Back from 0 goes to 2.
  index_ = NextTipIndex(index_, count_);
  ShowTip(index_);
}

void TipsDialog::ShowPreviousTip() {
  index_ = PreviousTipIndex(index_, count_);
  ShowTip(index_);
}

void TipsDialog::CloseTips() {
  // A state that cannot be stored only means the next showing repeats a tip.
  (void)StoreTipState(Store(), TipState{index_, showTipsCheck->isChecked()});
  accept();
}

void TipsDialog::keyPressEvent(QKeyEvent* e) {
  // Esc closes like the Close button, storing the state; only the title
  // bar's close button leaves without storing.
  if (e->key() == Qt::Key_Escape) {
    // Returning here keeps QDialog's own Esc handling, a reject, from running.
    CloseTips();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace plumavo
