/*
 * Runs a long job on a worker thread while the calling thread keeps handling window events. The
 * two sides share progress, cancel and done flags through atomics and never call each other
 * directly. The calling thread spins a local event loop and polls those atomics every 50 ms.
 * RunPosterJob builds a progress dialog with a range of 0 to 1000 and renders the poster inside
 * that loop from its own copies of the project and canvas. Any exception from the render becomes a
 * failed result.
 */
#include "app/commands/poster_export.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "poster/brush_images.h"

namespace plumavo {

void RunInBackground(QProgressDialog& progress, int from, int to, const BackgroundWork& work) {
  // Shared with the thread, which may outlive a dialog closed meanwhile.
  struct Shared {
    std::atomic<int> value{0};
    std::atomic<bool> cancel{false}, done{false};
  };
  auto shared = std::make_shared<Shared>();
  shared->value = from;
  // The thread holds its own share of `shared`, so the atomics outlive either side. `work` is
  // taken by reference, which holds only because join() comes before return.
  std::thread worker([shared, &work, from, to] {
    work(
        [&](double share) {
          // The share maps linearly into from..to: with 0..1000, a share of 0.42 gives 420, and
          // 1.3 is clamped to 1000.
          shared->value = from + int(std::clamp(share, 0.0, 1.0) * (to - from));
          return !shared->cancel.load();
        },
        shared->cancel);
    shared->done = true;
  });
  QEventLoop loop;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    // Cancel is passed on only at the next tick, so work may run up to 50 ms past the click.
    if (progress.wasCanceled()) shared->cancel = true;
    progress.setValue(shared->value.load());
    if (shared->done.load()) loop.quit();
  });
  watch.start(50);
  loop.exec();
  // The loop ends only after `done` is set, which is the thread's last step, so join() waits no
  // longer.
  worker.join();
}

PosterResult RunPosterJob(QWidget* parent, const QString& title, const Project& project, const CanvasState& canvas,
                          const RenderState& state, const PosterRequest& request) {
  // The job's own copies: the window may change its project meanwhile.
  const Project ownProject = project;
  const CanvasState ownCanvas = canvas;
  QProgressDialog progress(title, "Cancel", 0, 1000, parent);
  progress.setObjectName("posterProgress");
  progress.setWindowTitle("Export Image");
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  PosterResult result;
  // This work ignores the cancel flag and stops only through report's false answer.
  RunInBackground(progress, 0, 1000, [&](const std::function<bool(double)>& report, const std::atomic<bool>&) {
    try {
      result = RenderPoster(ownProject, ownCanvas, state, request, EnlargedBrush, report);
    } catch (const std::exception& e) {
      // The exception is caught on the worker thread, because it cannot cross back to the caller;
      // only its message reaches the result.
      result = {false, false, std::string("The picture could not be made: ") + e.what()};
    }
  });
  return result;
}

}  // namespace plumavo
