// What the commands and dialogs may ask of the window that shows a session,
// and nothing more: a parent for dialogs, painting, the view's layout, the
// status line and the caption. The window implements it; tests of a command
// can give a stand-in.
#pragma once

#include <cstdint>

#include <QColor>
#include <QCursor>
#include <QString>

#include "editing/shape_editor.h"
#include "model/project.h"

class QWidget;

namespace plumavo {

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // The window dialogs are modal to.
  virtual QWidget* DialogParent() = 0;
  // Paints the window now, so that a closed dialog leaves no hole while the
  // command works on.
  virtual void PaintNow() = 0;
  // The text of the status line's first panel.
  virtual void ShowStatus(const QString& text) = 0;
  // The frame around the picture (red while recording).
  virtual void SetPictureFrameColor(const QColor& color) = 0;
  virtual QString Caption() const = 0;
  virtual const QCursor& CursorOf(EditCursor cursor) const = 0;
  // The window's part of a project reset: the model reset, the view at 100 %,
  // the canvas list, the side panel and the editor start again.
  virtual void ResetProject(int32_t width, int32_t height, bool clearDocument, ShapeMode mode) = 0;
  // Stops and restarts the interface's timer around work that must not see
  // it fire (reading a file); Resume starts it only when it was running.
  virtual bool PauseInterfaceTimer() = 0;
  virtual void ResumeInterfaceTimer(bool wasRunning) = 0;
};

}  // namespace plumavo
