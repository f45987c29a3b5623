// A picture larger than the project made for the window: the poster job runs
// on a thread of its own from copies of the project and its canvas, so the
// window stays responsive (and may even be edited) meanwhile; a job that
// takes longer than half a second shows a progress bar with Cancel.
#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "canvas/canvas_style.h"
#include "model/project.h"
#include "poster/poster_job.h"

class QProgressDialog;
class QWidget;

namespace plumavo {

// Runs work on a thread of its own while the window's events go on, and
// returns when it is done. work gets a report of its share done (0..1),
// which `progress` shows between `from` and `to` of its range, and which
// answers false once Cancel was pressed; and the cancel flag itself, for
// work that looks at it on its own.
using BackgroundWork = std::function<void(const std::function<bool(double)>& report, const std::atomic<bool>& cancel)>;
void RunInBackground(QProgressDialog& progress, int from, int to, const BackgroundWork& work);

// Renders and writes what the request asks for; returns once it is done,
// cancelled or failed. `title` is the progress window's text.
PosterResult RunPosterJob(QWidget* parent, const QString& title, const Project& project, const CanvasState& canvas,
                          const RenderState& state, const PosterRequest& request);

}  // namespace plumavo
