/*
 * Renders a poster on a worker thread while a nested event loop keeps the window responsive. The
 * job gets its own copies of the inputs in a SharedJob. The worker writes progress, the result and
 * a done flag into it. A 50 ms timer in the window reads the progress, passes on Cancel and quits
 * the loop once done is set, after which the thread is joined and its result returned.
 */
#include "app/poster_export.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include "poster/brush_images.h"

namespace plumavo {

namespace {

// What the job's thread and the window share: the job's own copies, and
// what the window watches.
struct SharedJob {
  Project project;
  TCanvasState canvas;
  RenderState state;
  PosterRequest request;
  std::atomic<int> permille{0};
  std::atomic<bool> cancel{false}, done{false};
  PosterResult result;
};

}  // namespace

PosterResult RunPosterJob(QWidget* parent, const QString& title, const Project& project, const TCanvasState& canvas,
                          const RenderState& state, const PosterRequest& request) {
  // Shared ownership, captured by value in the worker, so the job lives as long as whichever side
  // ends last.
  auto job = std::make_shared<SharedJob>();
  job->project = project;
  job->canvas = canvas;
  job->state = state;
  job->request = request;

  QEventLoop loop;
  std::thread worker([job] {
    try {
      // Progress arrives as a fraction and is kept in thousandths (0.37 becomes 370); the callback
      // returns false once Cancel has been pressed.
      job->result = RenderPoster(job->project, job->canvas, job->state, job->request, EnlargedBrush, [&](double d) {
        job->permille = int(d * 1000);
        return !job->cancel.load();
      });
    } catch (const std::exception& e) {
      // An exception must not leave the thread, so it becomes a failed result carrying its
      // message.
      job->result = {false, false, std::string("The picture could not be made: ") + e.what()};
    }
    // Set only after result is written, so the window reads a finished result once it sees done.
    job->done = true;
  });

  QProgressDialog progress(title, "Cancel", 0, 1000, parent);
  progress.setObjectName("posterProgress");
  progress.setWindowTitle("Export Image");
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
    if (progress.wasCanceled()) job->cancel = true;
    progress.setValue(job->permille.load());
    if (job->done.load()) loop.quit();
  });
  watch.start(50);
  loop.exec();
  // The loop quits only after done is set, so this join waits for little more than the thread's
  // exit.
  worker.join();
  return job->result;
}

}  // namespace plumavo
