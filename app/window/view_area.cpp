/*
 * Builds the scroll area's panel from three children: a grey shadow frame, an outline box and the
 * image view. It keeps their geometry in step with the view's scaled size. LayoutView sizes all of
 * them from ImageView::ScaledSize, and CentreView then places the panel inside the viewport.
 */
#include "app/window/view_area.h"

#include <QFrame>
#include <QPalette>
#include <QScrollBar>

#include "app/window/image_view.h"
#include "app/window/widgets.h"

namespace plumavo {

ViewArea::ViewArea(Bitmap32& view, Bitmap32& layer, QWidget* parent) : QScrollArea(parent) {
  setObjectName("viewArea");
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignCenter);
  setWidgetResizable(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x78, 0x78, 0x78));
  setPalette(pal);
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  viewport()->setMouseTracking(true);

  panel_ = new QWidget;
  panel_->setObjectName("viewPanel");
  panel_->setMouseTracking(true);
  // The shadow and the frame are painted by the widgets themselves: a style
  // sheet on each cost the start about a quarter of a millisecond.
  shadow_ = new QFrame(panel_);
  shadow_->setObjectName("viewShadow");
  QPalette shadow = shadow_->palette();
  shadow.setColor(QPalette::Window, QColor(0x50, 0x50, 0x50));
  shadow_->setPalette(shadow);
  shadow_->setAutoFillBackground(true);
  frame_ = new OutlineBox(QColor(0x80, 0x80, 0x80), panel_);
  frame_->setObjectName("viewFrame");
  imageView_ = new ImageView(view, layer, panel_);
  imageView_->setObjectName("imageView");
  // The view sits one pixel in, inside the one-pixel outline that frame_ draws from 0,0.
  imageView_->move(1, 1);
  setWidget(panel_);
}

void ViewArea::LayoutView() {
  const QSize s = imageView_->ScaledSize();
  imageView_->setGeometry(1, 1, s.width(), s.height());
  // For a 100 x 80 picture: view 100 x 80 at (1,1), frame 102 x 82 at (0,0), shadow 102 x 82 at
  // (5,5). The panel is 107 x 87 so that it reaches the shadow's far edge (5 + 102).
  frame_->setGeometry(0, 0, s.width() + 2, s.height() + 2);
  shadow_->setGeometry(5, 5, s.width() + 2, s.height() + 2);
  panel_->resize(s.width() + 7, s.height() + 7);
  imageView_->update();
}

void ViewArea::CentreView() {
  const QSize client = viewport()->size();
  const QSize panel = panel_->size();
  // Each axis is handled on its own. A panel 300 wide in a 500-wide viewport gets x = 100; a panel
  // at least as wide as the viewport starts at 0.
  const int x = panel.width() < client.width() ? (client.width() - panel.width()) / 2 : 0;
  const int y = panel.height() < client.height() ? (client.height() - panel.height()) / 2 : 0;
  panel_->move(x - horizontalScrollBar()->value(), y - verticalScrollBar()->value());
}

void ViewArea::SetFrameColor(const QColor& color) { frame_->SetColor(color); }

bool ViewArea::IsAroundThePicture(const QObject* watched) const { return watched == viewport() || watched == panel_; }

void ViewArea::Stack() {
  imageView_->raise();
  // lower puts the shadow beneath its siblings, so the frame and the view paint over the part the
  // shadow shares with them.
  shadow_->lower();
}

}  // namespace plumavo
