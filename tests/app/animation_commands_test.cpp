// Recording and playing animations through the window: the dialogs, the
// movie written, the frame ticks (called directly instead of waiting for the
// timer), the automatic stops and the interface state while recording.
#include <sys/resource.h>

#include <csignal>

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QTimer>
#include <QToolButton>

#include "app/commands/animation_commands.h"
#include "app/dialogs/video_compression_dialog.h"
#include "app/window/widgets.h"
#include "tests/app/settings_window_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace plumavo::test {
namespace {

// What ReadMovie learns of a movie; the defaults remain when the file does not open or lacks
// exactly one stream.
struct MovieInfo {
  std::string Codec;
  int Width = 0, Height = 0, Frames = 0;
  AVRational Rate{0, 1};
};

MovieInfo ReadMovie(const QString& path) {
  MovieInfo m;
  AVFormatContext* fmt = nullptr;
  // A file that FFmpeg cannot open leaves every field at its default, so a missing movie reads as
  // zero frames.
  if (avformat_open_input(&fmt, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return m;
  if (avformat_find_stream_info(fmt, nullptr) >= 0 && fmt->nb_streams == 1) {
    const AVCodecParameters* par = fmt->streams[0]->codecpar;
    m.Codec = avcodec_get_name(par->codec_id);
    m.Width = par->width;
    m.Height = par->height;
    m.Rate = fmt->streams[0]->avg_frame_rate;
    AVPacket* pkt = av_packet_alloc();
    // Frames counts every packet read from the one stream; the tests compare it with the ticks
    // recorded.
    while (av_read_frame(fmt, pkt) >= 0) {
      ++m.Frames;
      av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
  }
  avformat_close_input(&fmt);
  return m;
}

class AnimationTest : public SettingsWindowTest {
 protected:
  void StartAt(int width, int height, int frameRate) {
    av_log_set_level(AV_LOG_QUIET);
    Start();
    anim = window->animations;
    ASSERT_NE(anim, nullptr);
    anim->ProgramFolder = dir.filePath("program");
    files->Preferences.FrameRate = frameRate;
    // 480 x 360 needs no call here; other sizes go through SetProjectSize.
    if (width != 480 || height != 360) window->SetProjectSize(width, height);
  }
  // Record into a file of the test folder; compressor: the encoder chosen in
  // "Video Compression", or empty to cancel it.
  void Record(const QString& name, const std::string& compressor = {}) {
    // An empty name scripts an empty answer to the save dialog, which the window takes as a cancel
    // (see CancelledSaveDialogRecordsNothing).
    prompts->FileNames.push_back(name.isEmpty() ? QString() : Path(name));
    prompts->Dialogs.push_back([compressor](QDialog& d) {
      auto& dialog = static_cast<VideoCompressionDialog&>(d);
      // Accepts the dialog only when a compressor is named and SelectCodec finds it; otherwise the
      // dialog is cancelled, which leaves the default encoder.
      return !compressor.empty() && dialog.SelectCodec(compressor);
    });
    window->Action(CommandId::AnimationRecord)->trigger();
  }
  // Ticks until the recording stops (at most limit ticks); the ticks made.
  int TickUntilStopped(int limit) {
    int ticks = 0;
    // The limit keeps a recording that never stops from looping forever.
    while (window->Recording() && ticks < limit) {
      anim->AnimationTick();
      ++ticks;
    }
    return ticks;
  }
  std::string Status() const { return window->statusPanels->Text(0).toStdString(); }
  // A key at whatever receives keys first: the focused control or the window.
  void PressEsc() {
    // Falls back to the window when nothing has focus, as Qt does with a real key.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, Qt::Key_Escape);
  }

  AnimationCommands* anim = nullptr;
};

TEST_F(AnimationTest, CancelledSaveDialogRecordsNothing) {
  StartAt(480, 360, 10);
  // An empty name cancels the save dialog, and no compression dialog may follow.
  Record("");
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(anim->Recorder(), nullptr);
  ASSERT_TRUE(prompts->LastSave.has_value());
  EXPECT_EQ(prompts->LastSave->Title, "Save Animation As...");
  EXPECT_EQ(prompts->LastSave->FileName, "Untitled");
  EXPECT_EQ(prompts->LastSave->Filter, "AVI Movie Files (*.avi)");
  EXPECT_EQ(prompts->LastSave->DefaultExt, "avi");
  // The default folder is program/Animations under the ProgramFolder set in StartAt.
  EXPECT_EQ(QDir(prompts->LastSave->Folder), QDir(dir.filePath("program/Animations")));
  EXPECT_TRUE(anim->LastAnimationSaveFolder.isEmpty());
  EXPECT_FALSE(prompts->Log.contains("dialog: Video Compression"));
}

TEST_F(AnimationTest, RecordingWritesEveryTickAtTheRoundedSize) {
  // 500 x 333 at 4 frames per second: 1000 / 4 gives the 250 ms interval checked below.
  StartAt(500, 333, 4);
  DrawTriangle({20, 20}, {460, 20}, {20, 300});
  // A non-movie file of the chosen name checks that recording overwrites it rather than failing.
  QFile old(Path("movie.avi"));  // an older file of that name is replaced
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("not a movie");
  old.close();
  Record("movie");  // typed without extension
  ASSERT_TRUE(window->Recording());
  EXPECT_TRUE(prompts->Log.contains("dialog: Video Compression"));  // cancelled: Microsoft Video 1
  EXPECT_EQ(anim->FrameInterval(), 250);
  EXPECT_EQ(window->OutputImage.Width(), 500);
  EXPECT_EQ(anim->LastAnimationSaveFolder, QDir::toNativeSeparators(dir.path() + "/"));

  // Each tick records a frame and sets FramePen, the colour of the frame drawn round the view.
  std::vector<BgrColor> pens;
  for (int i = 0; i < 5; ++i) {
    anim->AnimationTick();
    pens.push_back(anim->FramePen);
  }
  // Grey at first, then black and red in turn.
  EXPECT_EQ(pens, (std::vector<BgrColor>{0x000000, 0x0000FF, 0x000000, 0x0000FF, 0x000000}));
  // The frame round the view shows the last pen.
  const QImage frame = PartOf(*window, "viewFrame")->grab().toImage();
  // Both the middle of the left edge and the top-right corner show the fifth pen, black.
  EXPECT_EQ(frame.pixel(0, frame.height() / 2) & 0xFFFFFFu, 0x000000u);
  EXPECT_EQ(frame.pixel(frame.width() - 1, 0) & 0xFFFFFFu, 0x000000u);
  EXPECT_EQ(Status(), "5 Frames have been recorded! Press Esc key to stop recording.");

  window->Action(CommandId::AnimationStop)->trigger();
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(anim->Recorder(), nullptr);
  EXPECT_EQ(Status(), " Animation recording has been stopped.");
  EXPECT_TRUE(window->OutputImage.Empty());
  const MovieInfo m = ReadMovie(Path("movie.avi"));
  EXPECT_EQ(m.Codec, "msvideo1");
  // The movie is 496 x 328 against the project's 500 x 333: each side comes out as the largest
  // multiple of 8 not above the project's.
  EXPECT_EQ(m.Width, 496);
  EXPECT_EQ(m.Height, 328);
  EXPECT_EQ(m.Frames, 5);
  // av_cmp_q compares the rationals exactly; 4/1 is the 4 frames per second set in StartAt.
  EXPECT_EQ(av_cmp_q(m.Rate, AVRational{4, 1}), 0);
  EXPECT_TRUE(prompts->Log.filter("unanswered").isEmpty()) << prompts->Log.join("; ").toStdString();
}

TEST_F(AnimationTest, ChosenCompressorAndProjectNameAreUsed) {
  StartAt(480, 360, 10);
  // The save dialog offers the project file's name with only its last extension removed:
  // fern.v2.plv becomes fern.v2.
  window->project.ProjectFileName = Path("fern.v2.plv").toStdString();
  Record("fern.avi", "mjpeg");
  EXPECT_EQ(prompts->LastSave->FileName, "fern.v2");
  ASSERT_TRUE(window->Recording());
  anim->AnimationTick();
  window->Action(CommandId::AnimationStop)->trigger();
  EXPECT_EQ(ReadMovie(Path("fern.avi")).Codec, "mjpeg");
}

TEST_F(AnimationTest, MenusWhileRecording) {
  StartAt(480, 360, 10);
  auto states = [&] {
    std::vector<bool> r;
    // Seven actions come first, then the record, play, stop and export buttons; the expected
    // vectors below follow this order.
    for (QAction* a : {window->Action(CommandId::FileExport), window->Action(CommandId::FilePrintSetup),
                       window->Action(CommandId::FilePrintPreview), window->Action(CommandId::FilePrint),
                       window->Action(CommandId::AnimationRecord), window->Action(CommandId::AnimationPlay),
                       window->Action(CommandId::AnimationStop)})
      r.push_back(a->isEnabled());
    for (QWidget* b :
         {static_cast<QWidget*>(window->recordButton), static_cast<QWidget*>(window->playButton),
          static_cast<QWidget*>(window->stopButton), static_cast<QWidget*>(window->ToolButton(CommandId::FileExport))})
      r.push_back(b->isEnabled());
    return r;
  };
  // When idle, everything is enabled except Stop in the menu and the stop button.
  const std::vector<bool> idle{true, true, true, true, true, true, false, true, true, false, true};
  EXPECT_EQ(states(), idle);
  Record("m.avi");
  // Recording flips each state, so only Stop and the stop button are enabled.
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false, false, true, false, false, true, false}));
  // Triggering a disabled action does nothing, so no Open Animation prompt is asked.
  window->Action(CommandId::AnimationPlay)->trigger();  // disabled: no dialog
  EXPECT_FALSE(prompts->Log.contains("unanswered open: Open Animation"));
  window->Action(CommandId::AnimationStop)->trigger();
  EXPECT_EQ(states(), idle);
}

struct IdleRow {
  int FrameRate;
  int MoveAfter;  // ticks before a mouse movement over the picture; 0: none
  int Frames;     // the tick that stops the recording
};

class IdleLimitTest : public AnimationTest, public ::testing::WithParamInterface<IdleRow> {};

TEST_P(IdleLimitTest, StillMouseStopsTheRecording) {
  const IdleRow& row = GetParam();
  StartAt(32, 16, row.FrameRate);
  Record("idle.avi");
  ASSERT_TRUE(window->Recording());
  int ticks = 0;
  // With MoveAfter as the limit, TickUntilStopped makes exactly MoveAfter ticks while recording
  // goes on.
  if (row.MoveAfter > 0) {
    ticks = TickUntilStopped(row.MoveAfter);
    QTest::mouseMove(View(), QPoint(5, 5));
    QTest::mouseMove(View(), QPoint(9, 7));
    // Movement over the view resets the idle count to 0.
    EXPECT_EQ(anim->Idle, 0);
  }
  // The remaining ticks count from the reset: in the last row 40 + 61 = 101, where 61 is what a
  // still mouse reaches at 1 frame per second.
  ticks += TickUntilStopped(5000);
  EXPECT_EQ(ticks, row.Frames);
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(Status(), " Animation recording has been stopped.");
  EXPECT_EQ(ReadMovie(Path("idle.avi")).Frames, row.Frames);
}

INSTANTIATE_TEST_SUITE_P(Rates, IdleLimitTest,
                         ::testing::Values(IdleRow{1, 0, 61}, IdleRow{7, 0, 423}, IdleRow{30, 0, 1819},
                                           IdleRow{1, 40, 101}),
                         [](const ::testing::TestParamInfo<IdleRow>& info) {
                           const IdleRow& row = info.param;
                           const std::string mouse =
                               row.MoveAfter > 0 ? "MovedAfter" + std::to_string(row.MoveAfter) + "Ticks" : "Still";
                           return "Rate" + std::to_string(row.FrameRate) + "Fps" + mouse;
                         });

TEST_F(AnimationTest, FrameLimitStopsAMovingRecording) {
  StartAt(16, 16, 30);
  Record("long.avi");
  int ticks = 0;
  // Resetting Idle before every tick keeps the idle stop away, so only the frame limit ends the
  // recording; 40000 bounds the loop.
  while (window->Recording() && ticks < 40000) {
    anim->Idle = 0;  // the mouse keeps moving
    anim->AnimationTick();
    ++ticks;
  }
  // The recording stops on tick 36001 at 30 frames per second.
  EXPECT_EQ(ticks, 36001);
}

TEST_F(AnimationTest, EscStopsARecordingAndDoesNothingOtherwise) {
  StartAt(480, 360, 10);
  PressEsc();
  EXPECT_NE(Status(), " Animation recording has been stopped.");
  Record("esc.avi");
  anim->AnimationTick();
  PressEsc();
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(Status(), " Animation recording has been stopped.");
  // The one tick before Esc is the only frame in the movie.
  EXPECT_EQ(ReadMovie(Path("esc.avi")).Frames, 1);
}

TEST_F(AnimationTest, FailedCreationShowsOneBoxAndLeavesNoFile) {
  StartAt(480, 360, 10);
  // The folders do not exist, so the file cannot be created.
  Record("missing/folder/x.avi");
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(anim->Recorder(), nullptr);
  // Exactly one error box, with no second message for the same failure.
  EXPECT_EQ(prompts->Log.filter("error:"), QStringList{"error: Cannot create AVI file."});
  EXPECT_FALSE(QFileInfo::exists(Path("missing/folder/x.avi")));
  EXPECT_TRUE(window->Action(CommandId::AnimationRecord)->isEnabled());
}

// A recording that cannot go on stops, says why, and the movie recorded so
// far stays playable.
struct StopRow {
  const char* Name;
  // Called after two recorded frames, so that the third tick fails.
  void (*Break)(AviRecorder& recorder, const QString& movie);
  const char* Why;      // the first line of the message
  const char* Outcome;  // what it says of the movie
  int PlayableFrames;   // -1: not finished, not checked
};

class RecordingStopsTest : public AnimationTest, public ::testing::WithParamInterface<StopRow> {
 protected:
  // Restores the limit and the default SIGXFSZ action before the base teardown closes the window.
  void TearDown() override {
    // Undo what a row did to the file size limit of this process.
    ::setrlimit(RLIMIT_FSIZE, &savedLimit_);
    ::signal(SIGXFSZ, SIG_DFL);
    AnimationTest::TearDown();
  }
  void SetUp() override {
    ::getrlimit(RLIMIT_FSIZE, &savedLimit_);
    AnimationTest::SetUp();
  }
  rlimit savedLimit_{};
};

// A recording that cannot go on stops and says why, and whether what was
// recorded plays: "kept" only for a movie that was finished.
TEST_P(RecordingStopsTest, SaysWhyAndWhetherTheMovieIsKept) {
  const StopRow& row = GetParam();
  StartAt(64, 64, 10);
  Record("stopped.avi");
  // Two ticks record two frames before the break, and the third tick meets it.
  anim->AnimationTick();
  anim->AnimationTick();
  row.Break(*anim->Recorder(), Path("stopped.avi"));
  anim->AnimationTick();
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(Status(), " Animation recording has been stopped.");
  const QStringList errors = prompts->Log.filter("error:");
  // One error only, naming the cause, what became of the movie and its path.
  ASSERT_EQ(errors.size(), 1) << prompts->Log.join("\n").toStdString();
  EXPECT_TRUE(errors.front().contains(row.Why)) << errors.front().toStdString();
  EXPECT_TRUE(errors.front().contains(row.Outcome)) << errors.front().toStdString();
  EXPECT_TRUE(errors.front().contains(Path("stopped.avi"))) << errors.front().toStdString();
  if (row.PlayableFrames >= 0) {
    EXPECT_EQ(ReadMovie(Path("stopped.avi")).Frames, row.PlayableFrames);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, RecordingStopsTest,
    ::testing::Values(
        // Less room than the next frame and the end of the file need.
        StopRow{"DiskAlmostFull",
                [](AviRecorder& r, const QString&) {
                  // One byte less than the next frame needs, so the third frame is refused and the
                  // two frames recorded stay playable.
                  const int64_t room = r.RoomNeededForNextFrame() - 1;
                  // FreeSpace is replaced, so every later query reports that room whatever the
                  // path.
                  r.FreeSpace = [room](const std::string&) { return room; };
                },
                "The disk is full, so the recording has stopped.", "The frames recorded so far are kept in", 2},
        // Writing fails for real (the file may grow no more): neither the
        // frame nor the end of the movie can be written.
        StopRow{"WriteFails",
                [](AviRecorder&, const QString& movie) {
                  ::signal(SIGXFSZ, SIG_IGN);
                  // With SIGXFSZ ignored, a write past the limit fails with an error instead of
                  // ending the process.
                  rlimit limit{};
                  ::getrlimit(RLIMIT_FSIZE, &limit);
                  // The limit is the movie's present size, so no further byte can be written.
                  limit.rlim_cur = rlim_t(QFileInfo(movie).size());
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                },
                "the movie could not be written (Add Frame Error)", "could not be finished and may not play", -1}),
    [](const ::testing::TestParamInfo<StopRow>& info) { return std::string(info.param.Name); });

TEST_F(AnimationTest, ClosingTheWindowFinishesTheMovie) {
  StartAt(480, 360, 10);
  Record("closed.avi");
  for (int i = 0; i < 3; ++i) anim->AnimationTick();
  // Marked saved, so closing does not ask to save the project and is accepted.
  window->project.MarkSaved();
  QCloseEvent e;
  QApplication::sendEvent(window.get(), &e);
  EXPECT_TRUE(e.isAccepted());
  EXPECT_FALSE(window->Recording());
  EXPECT_EQ(anim->Recorder(), nullptr);
  EXPECT_TRUE(prompts->Log.filter("error:").isEmpty());
  // Closing finishes the movie with the three ticks recorded, and no error is shown.
  EXPECT_EQ(ReadMovie(Path("closed.avi")).Frames, 3);
}

TEST_F(AnimationTest, PlayHandsTheChosenFileToTheDesktop) {
  StartAt(480, 360, 10);
  // No file name is scripted, so the open dialog is cancelled; it still opens in
  // program/Animations.
  window->Action(CommandId::AnimationPlay)->trigger();  // cancelled
  EXPECT_EQ(QDir(prompts->LastFolder), QDir(dir.filePath("program/Animations")));
  prompts->FileNames.push_back(Path("films/a.avi"));
  window->Action(CommandId::AnimationPlay)->trigger();
  // The chosen file is handed to the desktop, which the log records as a document.
  EXPECT_EQ(prompts->Log.filter("document:"), QStringList{"document: " + Path("films/a.avi")});
  // The folder is remembered with a trailing native separator, and the next Play uses it.
  EXPECT_EQ(anim->LastAnimationOpenFolder, QDir::toNativeSeparators(dir.filePath("films") + "/"));
  window->Action(CommandId::AnimationPlay)->trigger();
  EXPECT_EQ(prompts->LastFolder, anim->LastAnimationOpenFolder);
  EXPECT_TRUE(prompts->Log.contains("open: Open Animation"));
}

}  // namespace
}  // namespace plumavo::test
