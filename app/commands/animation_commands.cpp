/*
 * Records the project's picture into an AVI movie while editing goes on, stops the recording, and
 * opens a finished movie for playing. StartRecording asks for a file name and a compressor,
 * creates the recorder and only then starts the frame timer. Each timer tick blinks the picture
 * frame, snapshots the output image and appends it as a frame. recorder_ is set only while a
 * recording runs, and both stop paths (StopRecording, FinishOnClose) stop the timer, close the
 * movie and reset it.
 */
#include "app/commands/animation_commands.h"
#include "app/settings/user_folders.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QTimer>

#include "app/commands/commands.h"
#include "app/commands/file_commands.h"
#include "app/dialogs/video_compression_dialog.h"
#include "app/safely.h"
#include "app/session/prompts.h"
#include "app/session/session.h"
#include "app/session/window_services.h"
#include "app/settings/preferences.h"
#include "app/window/widgets.h"

namespace plumavo {

namespace {

// The picture frame's pen switches between the two colours below on each recorded frame, and goes
// back to black when recording stops.
constexpr const char* kMovieFilter = "AVI Movie Files (*.avi)";
constexpr const char* kMovieExtension = "avi";
constexpr BgrColor kPenBlack = 0x000000;
constexpr BgrColor kPenRed = 0x0000FF;

}  // namespace

// frameTimer_ is a child of this object, so Qt deletes it along with this object; recorder_ stays
// null until a recording is created.
AnimationCommands::AnimationCommands(Session& session, WindowServices& view, CommandActions& commands, QObject* parent)
    : QObject(parent),
      ProgramFolder(QCoreApplication::applicationDirPath()),
      frameTimer_(new QTimer(this)),
      session_(session),
      view_(view) {
  frameTimer_->setObjectName("animationTimer");
  // The commands this module carries out.
  commands.Bind(CommandId::AnimationRecord, [this] { StartRecording(); });
  commands.Bind(CommandId::AnimationStop, [this] { StopRecordingByUser(); });
  commands.Bind(CommandId::AnimationPlay, [this] { PlayAnimation(); });
  // The tick runs inside Safely, so an error that escapes a frame is caught there and not in the
  // timer's event delivery.
  connect(frameTimer_, &QTimer::timeout, this, [this] { Safely([&] { AnimationTick(); }); });
}

// A recorder still running here (the window destroyed without a close) is
// finished by its own destructor.
AnimationCommands::~AnimationCommands() = default;

QString AnimationCommands::AnimationsFolder() const {
  return StartFolder(ProgramFolder, "Animations", QStandardPaths::MoviesLocation);
}

// Derived from the timer: StartRecording starts it only after recorder_ is set, and both stop
// paths stop it.
bool AnimationCommands::Recording() const { return frameTimer_->isActive(); }

int AnimationCommands::FrameInterval() const { return frameTimer_->interval(); }

// Keeps the colour and hands it to the view at once, so the frame is drawn in it.
void AnimationCommands::SetFramePen(BgrColor c) {
  FramePen = c;
  view_.SetPictureFrameColor(ToQColor(c));
}

void AnimationCommands::StartRecording() {
  if (recorder_ != nullptr) return;  // one recording at a time
  Prompter::SaveRequest request;
  request.Title = "Save Animation As...";
  // The save dialog opens in the folder of the last movie recorded in this run, or in the
  // Animations folder before the first one.
  request.Folder = LastAnimationSaveFolder.isEmpty() ? AnimationsFolder() : LastAnimationSaveFolder;
  // The movie is named after the project file without its last extension (a project "trip.v2.plu"
  // suggests "trip.v2"); an empty project file name gives "Untitled".
  const QString base = QFileInfo(QString::fromStdString(session_.project.ProjectFileName)).completeBaseName();
  request.FileName = base.isEmpty() ? QString("Untitled") : base;
  request.Filter = kMovieFilter;
  request.DefaultExt = kMovieExtension;
  const std::optional<QString> chosen = session_.Prompts().SaveFileWithFilter(request);
  if (!chosen || chosen->isEmpty()) return;
  QString path = *chosen;
  // A name typed without an extension gets one: "clip" becomes "clip.avi".
  if (QFileInfo(path).suffix().isEmpty()) path += QString(".") + kMovieExtension;
  view_.PaintNow();
  LastAnimationSaveFolder = FolderOf(path);
  // An existing file of that name is deleted first, so the recorder writes a new file.
  if (QFileInfo(path).isFile()) QFile::remove(path);

  auto recorder = std::make_unique<AviRecorder>();
  recorder->Filename = QFile::encodeName(path).toStdString();
  // The default 8 x 8 block restriction rounds the sides down: 500 x 333
  // records 496 x 328.
  recorder->SetWidth(session_.project.Width);
  recorder->SetHeight(session_.project.Height);
  const StoredPreferences preferences = session_.preferences;
  const int32_t rate = UsableFrameRate(preferences.FrameRate);
  // The compressor and its quality are chosen together; a cancelled choice
  // records with the default compressor at the preferred quality.
  int32_t qualityPercent = UsableAnimationQuality(preferences.AnimationQuality);
  // Made on the first recording: listing the encoders loads the video
  // libraries, which the window does not need to come up.
  if (videoCompressionDialog == nullptr)
    videoCompressionDialog = new VideoCompressionDialog(AvailableAVICodecs(), view_.DialogParent());
  // The dialog opens at the preferred quality, after UsableAnimationQuality has checked it; an
  // accepted quality becomes the preference for the next recording.
  videoCompressionDialog->SetQuality(qualityPercent);
  std::optional<std::string> codec;
  // Only an accepted dialog sets codec and stores the quality; on cancel codec stays empty.
  if (session_.Prompts().RunDialog(*videoCompressionDialog)) {
    codec = videoCompressionDialog->Codec();
    qualityPercent = videoCompressionDialog->Quality();
    session_.preferences.AnimationQuality = qualityPercent;
  }
  // The recorder asks ChooseCompressor for its compressor, and the lambda returns the choice
  // captured here, which is empty when the dialog was cancelled.
  recorder->Compressor = AviCompressor::ShowDialog;
  recorder->ChooseCompressor = [codec]() { return codec; };
  // The recorder is given the percentage times 100: 75 becomes 7500.
  const int32_t quality = qualityPercent * 100;
  bool created = false;
  try {
    created = recorder->CreateAVI(rate, quality);
  } catch (const std::exception& e) {
    // The movie file could not be set up; the user is told below.
    std::fprintf(stderr, "plumavo: creating the AVI file failed: %s\n", e.what());
  }
  // A false result and an exception both end here: the recorder is destroyed before the partly
  // written file is removed, and recorder_ stays null.
  if (!created) {
    session_.Prompts().Error("Cannot create AVI file.");
    recorder.reset();
    if (QFileInfo(path).isFile()) QFile::remove(path);
    return;
  }
  recorder_ = std::move(recorder);
  // One frame per interval, by integer division: 25 frames a second gives 40 ms, 30 gives 33 ms.
  frameTimer_->setInterval(1000 / rate);
  frameTimer_->start();
  // The output image is sized to the project, so each snapshot taken by a tick has the project's
  // size.
  session_.OutputImage.SetSize(session_.project.Width, session_.project.Height);
  Idle = 0;
  // The editor, and every listener of Change::Recording, learn that recording has begun.
  session_.editor->SetRecording(true);
  session_.Announce(Change::Recording);
}

void AnimationCommands::AnimationTick() {
  // A tick without a recorder only stops the timer.
  if (recorder_ == nullptr) {
    frameTimer_->stop();
    return;
  }
  // The pen alternates on each tick, so the frame is black on one frame and red on the next.
  SetFramePen(FramePen == kPenBlack ? kPenRed : kPenBlack);
  session_.TakeOutputSnapshot();
  // A full disk gets its own message, and any other write error quotes the exception text; both
  // end the recording through StopRecording, which closes what was written.
  try {
    recorder_->AddFrame(session_.OutputImage);
  } catch (const AviDiskFull&) {
    StopRecording("The disk is full, so the recording has stopped.");
    return;
  } catch (const std::exception& e) {
    StopRecording("The recording has stopped: the movie could not be written (" + QString(e.what()) + ").");
    return;
  }
  view_.ShowStatus(QString::number(recorder_->FrameIndex()) + " Frames have been recorded!" +
                   " Press Esc key to stop recording.");
  // Idle adds one frame interval per tick and saturates at 0xFFFF, so the uint16_t cannot wrap: at
  // 40 ms a frame it passes kIdleLimit on the 1501st tick without mouse movement, at 60040.
  Idle = uint16_t(std::min(int(Idle) + frameTimer_->interval(), 0xFFFF));
  // Both limits end the recording like the user's own stop, with no message.
  if (Idle > kIdleLimit || recorder_->FrameIndex() > kFrameLimit) StopRecordingByUser();
}

void AnimationCommands::StopRecordingByUser() { StopRecording({}); }

void AnimationCommands::StopRecording(const QString& why) {
  SetFramePen(kPenBlack);
  view_.ShowStatus(" Animation recording has been stopped.");
  // The timer stops before the movie is closed, so no tick runs against a recorder that is being
  // finished.
  frameTimer_->stop();
  bool finished = true;
  QString movie;
  if (recorder_ != nullptr) {
    movie = QString::fromStdString(recorder_->Filename);
    // finished is false while CloseAVI runs; if CloseAVI throws, Safely catches it and the movie
    // counts as not finished.
    finished = false;
    Safely([&] { finished = recorder_->CloseAVI(false); });
    recorder_.reset();
  }
  // The snapshot is dropped and the editor told even when no recorder existed.
  session_.DropOutputSnapshot();
  session_.editor->SetRecording(false);
  session_.Announce(Change::Recording);
  // The user hears why a recording ended early, and whether what was
  // recorded can be played: never "kept" for a movie that was not finished.
  if (why.isEmpty() && finished) return;
  // With a reason, the message gives the reason first and the state of the movie on the next line.
  const QString kept = finished ? "The frames recorded so far are kept in " + movie + "."
                                : "The movie " + movie + " could not be finished and may not play.";
  session_.Prompts().Error(why.isEmpty() ? kept : why + "\n" + kept);
}

// Stops quietly for a closing window: no dialog, no status text and no Change::Recording
// announcement; a failed finish goes only to stderr.
void AnimationCommands::FinishOnClose() {
  frameTimer_->stop();
  if (recorder_ == nullptr) return;
  // The window is closing: no box any more, but the log says it.
  Safely(
      [&] {
        if (!recorder_->CloseAVI(false))
          std::fputs("plumavo: the movie being recorded could not be finished\n", stderr);
      },
      "finishing the recording");
  recorder_.reset();
  session_.editor->SetRecording(false);
}

// Not allowed while recording; the open dialog remembers the folder of the last movie opened in
// this run.
void AnimationCommands::PlayAnimation() {
  if (Recording()) return;
  const QString folder = LastAnimationOpenFolder.isEmpty() ? AnimationsFolder() : LastAnimationOpenFolder;
  const std::optional<QString> path = session_.Prompts().OpenFileName("Open Animation", folder, kMovieFilter);
  if (!path || path->isEmpty()) return;
  view_.PaintNow();
  LastAnimationOpenFolder = FolderOf(*path);
  // The chosen file goes to the prompter's OpenDocument; nothing is decoded here.
  session_.Prompts().OpenDocument(*path);
}

}  // namespace plumavo
