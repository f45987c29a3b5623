// A picture larger than the project made for the window: the poster job runs
// on a thread of its own from copies of the project and its canvas, so the
// window stays responsive (and may even be edited) meanwhile; a job that
// takes longer than half a second shows a progress bar with Cancel.
#pragma once

#include <QString>

#include "canvas/canvas_style.h"
#include "model/project.h"
#include "poster/poster_job.h"

class QWidget;

namespace plumavo {

// Renders and writes what the request asks for; returns once it is done,
// cancelled or failed. `title` is the progress window's text.
PosterResult RunPosterJob(QWidget* parent, const QString& title, const Project& project, const TCanvasState& canvas,
                          const RenderState& state, const PosterRequest& request);

}  // namespace plumavo
