// The drawing area of the main window: the grey scroll area with the picture
// in its frame and shadow, centred while it is smaller than the area. The
// window hands it the session's bitmaps; the editor's mouse handling stays
// the window's, through the image view's callbacks.
#pragma once

#include <QColor>
#include <QScrollArea>

#include "surface/bitmap32.h"

class QFrame;

namespace plumavo {

class ImageView;
class OutlineBox;

class ViewArea : public QScrollArea {
  Q_OBJECT
 public:
  ViewArea(Bitmap32& view, Bitmap32& layer, QWidget* parent);

  ImageView& Image() const { return *imageView_; }
  // Sizes the frame, the shadow and the panel to the picture at its zoom.
  void LayoutView();
  // Puts the picture in the middle of the area while it is smaller than it.
  void CentreView();
  // The frame around the picture (it blinks red while recording).
  void SetFrameColor(const QColor& color);
  // Whether a mouse event on `watched` is one over the grey around the picture.
  bool IsAroundThePicture(const QObject* watched) const;
  // The picture above its shadow, once the window is shown.
  void Stack();

 private:
  QWidget* panel_;
  QFrame* shadow_;
  OutlineBox* frame_;
  ImageView* imageView_;
};

}  // namespace plumavo
