/*
 * Carries out the Project, Background, Export and Help commands: changing the canvas size and
 * colour, importing or clearing a background image, exporting the picture, and showing tips, help,
 * the about box and web links. Each dialog is made on its first use, parented to the view's dialog
 * parent, and kept afterwards, so it holds its choices for the rest of the session. Changes to the
 * project are marked and announced to the session with the matching Change flags. Every outside
 * link goes through the replaceable OpenUrl function, which the help viewer, the about box and the
 * splash read each time they open one.
 */
#include "app/commands/dialog_commands.h"
#include "app/settings/user_folders.h"

#include <cstdio>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/commands/commands.h"
#include "app/commands/poster_export.h"
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/background_dialog.h"
#include "app/dialogs/canvas_size_dialog.h"
#include "app/dialogs/export_size_dialog.h"
#include "app/dialogs/help_viewer.h"
#include "app/dialogs/image_filters.h"
#include "app/dialogs/image_quality_dialog.h"
#include "app/dialogs/tips_dialog.h"
#include "app/links.h"
#include "app/safely.h"
#include "app/session/session.h"
#include "app/session/window_services.h"
#include "app/settings/preferences.h"
#include "app/window/widgets.h"
#include "media/image_decoder.h"
#include "media/image_file.h"
#include "media/image_stream.h"
#include "poster/poster_job.h"

namespace plumavo {

DialogCommands::DialogCommands(Session& session, WindowServices& view, CommandActions& commands, QObject* parent)
    : QObject(parent),
      ProgramFolder(QCoreApplication::applicationDirPath()),
      session_(session),
      view_(view),
      commands_(commands) {
  // Links open with the desktop's handler by default; replacing OpenUrl redirects every later
  // link, including those of the help viewer and the about box.
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // Only the text changes; Bind reads the caption when the command runs, so errors are reported
  // under the new name.
  commands.Action(CommandId::HelpWebSite)->setText(QString("&Browse ") + links::kWebSiteName + "...");

  // The commands this module carries out.
  commands.Bind(CommandId::ProjectCanvasSize, [this] { ChangeCanvasSize(); });
  commands.Bind(CommandId::BackgroundImport, [this] { ImportBackground(); });
  commands.Bind(CommandId::BackgroundClear, [this] { ClearBackground(); });
  commands.Bind(CommandId::FileExport, [this] { ExportImage(); });
  commands.Bind(CommandId::HelpContents, [this] { ShowHelpContents(); });
  commands.Bind(CommandId::HelpTips, [this] { OpenTips(); });
  commands.Bind(CommandId::HelpTutorial, [this] { ShowTutorial(); });
  commands.Bind(CommandId::HelpFeedback, [this] { SendFeedback(); });
  commands.Bind(CommandId::HelpSupport, [this] { ShowSupport(); });
  commands.Bind(CommandId::HelpLatestVersion, [this] { CheckForUpdates(); });
  commands.Bind(CommandId::HelpWebSite, [this] { OpenWebSite(); });
  commands.Bind(CommandId::HelpAbout, [this] { HelpAboutClick(); });
}

// Each of these getters makes its dialog once, with view_.DialogParent() as parent, and returns
// the same object afterwards.
BackgroundAlignDialog& DialogCommands::BackgroundAlign() {
  if (backgroundAlign_ == nullptr) backgroundAlign_ = new BackgroundAlignDialog(view_.DialogParent());
  return *backgroundAlign_;
}

ExportSizeDialog& DialogCommands::ExportSize() {
  if (exportSize_ == nullptr) exportSize_ = new ExportSizeDialog(view_.DialogParent());
  return *exportSize_;
}

ImageQualityDialog& DialogCommands::ImageQuality() {
  if (imageQuality_ == nullptr) imageQuality_ = new ImageQualityDialog(view_.DialogParent());
  return *imageQuality_;
}

TipsDialog& DialogCommands::Tips() {
  if (tips_ == nullptr) {
    tips_ = new TipsDialog(view_.DialogParent());
    // The tips dialog reads and writes its state in the session's settings through this callback.
    tips_->Store = [this]() -> SettingsStore& { return session_.settings; };
  }
  return *tips_;
}

HelpViewer& DialogCommands::Help() {
  if (help_ == nullptr) {
    help_ = new HelpViewer(view_.DialogParent());
    // The lambda reads OpenUrl at each call, so it follows a later replacement and does nothing
    // while OpenUrl is empty.
    help_->OpenUrl = [this](const QUrl& url) {
      if (OpenUrl) OpenUrl(url);
    };
  }
  return *help_;
}

DialogCommands::~DialogCommands() = default;

QString DialogCommands::FolderBesideProgram(const QString& name) const {
  return StartFolder(ProgramFolder, name, QStandardPaths::PicturesLocation);
}

// ---------------------------------------------------------------------------
// Project size and colour

void DialogCommands::ChangeCanvasSize() {
  Project& p = session_.project;
  // A project without a background image passes an empty QSize.
  const QSize background =
      p.BackgroundImage.Empty() ? QSize() : QSize(p.BackgroundImage.Width(), p.BackgroundImage.Height());
  // Made on first use; the window comes up without it.
  if (canvasSizeDialog == nullptr) {
    canvasSizeDialog = new CanvasSizeDialog([this]() -> Prompter& { return session_.Prompts(); }, view_.DialogParent());
    canvasSizeDialog->SetCursors(view_.CursorOf(EditCursor::EyeDrop), view_.CursorOf(EditCursor::Hand));
  }
  // The dialog is loaded with the current values each time, since it is reused.
  canvasSizeDialog->Load(p.Width, p.Height, p.BackColor, background);
  if (!session_.Prompts().RunDialog(*canvasSizeDialog)) return;
  const int width = canvasSizeDialog->WidthValue();
  const int height = canvasSizeDialog->HeightValue();
  const BgrColor color = canvasSizeDialog->BackColor();
  // The dialog's OK refuses these already; a size outside the range never
  // reaches the surfaces.
  if (width < kMinProjectSize || width > kMaxProjectSize || height < kMinProjectSize || height > kMaxProjectSize)
    return;
  // Unchanged size and colour: nothing is marked or announced.
  if (width == p.Width && height == p.Height && color == p.BackColor) return;
  // A change of colour alone is also announced as Change::Size.
  p.BackColor = color;
  session_.SetProjectSize(width, height);
  p.MarkChanged();
  session_.Announce(Change::Size);
}

// ---------------------------------------------------------------------------
// Background image

void DialogCommands::ImportBackground() {
  // The first import starts in "Background" beside the program; later ones start in the folder of
  // the last file chosen.
  if (BackgroundFolder.isEmpty()) BackgroundFolder = FolderBesideProgram("Background");
  const std::optional<QString> file =
      session_.Prompts().OpenFileName("Load Image File", BackgroundFolder, OpenPictureFilterText());
  if (!file) return;
  view_.PaintNow();
  BackgroundFolder = QFileInfo(*file).absolutePath();

  // A scratch picture of its own: the project's image is replaced only once
  // the placement is confirmed.
  Bitmap32 scratch;
  scratch.DrawMode = DrawingMode::Opaque;
  // Decoded in a child process: a damaged file from anywhere costs this
  // message, never the program and the work in it.
  DecodeStatus decoded = DecodeStatus::NoDecoder;
  {
    // The busy cursor lives only for this block, so it is gone before any message or dialog
    // appears.
    const BusyCursor busy;
    decoded = DecodeImageFileIsolated(scratch, LocalFileName(*file));
  }
  if (decoded != DecodeStatus::Ok) {
    // The decoder's status goes to stderr; the user sees one short message.
    std::fprintf(stderr, "plumavo: background image %s: %s\n", LocalFileName(*file).c_str(), DecodeStatusText(decoded));
    session_.Prompts().Error("The image is not usable.");
    return;
  }
  // Cancelling the placement discards the decoded picture and leaves the project untouched.
  if (!session_.Prompts().RunDialog(BackgroundAlign())) return;

  Project& p = session_.project;
  p.BackgroundImage = std::move(scratch);
  Changes changed = Change::Background;
  // Resizing the canvas gives the project the image's size and adds Change::Size to the
  // announcement: a 1024 x 768 image makes a 1024 x 768 project.
  if (BackgroundAlign().Chosen() == BackgroundAlignDialog::Placement::ResizeCanvas) {
    session_.SetProjectSize(p.BackgroundImage.Width(), p.BackgroundImage.Height());
    changed |= Change::Size;
  }
  p.MarkChanged();
  session_.Announce(changed);
}

// The image is emptied by sizing it 0 x 0; the project is marked and the change announced even
// when there was no image.
void DialogCommands::ClearBackground() {
  Project& p = session_.project;
  p.BackgroundImage.SetSize(0, 0);
  p.MarkChanged();
  session_.Announce(Change::Background);
}

// ---------------------------------------------------------------------------
// Image export

void DialogCommands::ExportImage() {
  // The first export of the run starts in "Images" beside the program, with bmp as the default
  // extension.
  if (ImagesFolder.isEmpty()) {
    ImagesFolder = FolderBesideProgram("Images");
    ExportDefaultExt = "bmp";
  }
  const QString projectName = QString::fromStdString(session_.project.ProjectFileName);
  Prompter::SaveRequest request;
  request.Title = "Save Image As";
  request.Folder = ImagesFolder;
  // A project still called "Untitled" keeps that name; otherwise the name loses its folder and its
  // last extension.
  request.FileName = projectName == "Untitled" ? projectName : QFileInfo(projectName).completeBaseName();
  request.Filter = SavePictureFilterText();
  request.DefaultExt = ExportDefaultExt;
  request.FilterIndex = ExportFilterIndex;
  const std::optional<QString> file = session_.Prompts().SaveFileWithFilter(request);
  if (!file) return;
  view_.PaintNow();

  // The prompt's chosen filter is read back from request and kept for the next export.
  ExportFilterIndex = request.FilterIndex;
  // The target gives the final path and filter; the choice gives the default extension to
  // remember, the save flags and whether quality is asked for.
  const ExportTarget target = ExportTargetFor(*file, request.FilterIndex);
  const ExportChoice choice = ExportChoiceFor(target.FilterIndex, ExportDefaultExt, 0);
  ExportDefaultExt = choice.DefaultExt;

  // How large: the project's size unless the user asks for more. What each
  // size takes is estimated for the file chosen, before anything starts.
  ExportSizeDialog& size = ExportSize();
  const std::string path = LocalFileName(target.Path);
  const std::optional<StreamFormat> stream = StreamFormatOf(LowerExtension(path));
  const RenderState state = RenderState::Of(session_.renderer);
  // The poster memory setting in megabytes, shifted to bytes: 512 becomes 536870912.
  const uint64_t memory = uint64_t(UsablePosterMemory(session_.settings.Get(settings::kPosterMemory))) << 20;
  // The dialog calls this estimator for each scale it considers. It captures copies of path,
  // format, render state and memory; a scale other than the default is refused for a format that
  // StreamFormatOf does not know.
  size.Prepare(session_.project.Width, session_.project.Height,
               [this, path, stream, state, memory](PictureScale scale) {
                 PosterRequest r;
                 r.Scale = scale;
                 r.Output = path;
                 r.Format = stream.value_or(StreamFormat::Png);
                 r.MemoryLimit = memory;
                 PosterEstimate e = EstimatePoster(session_.project, session_.canvas, state, r);
                 if (!stream && scale != PictureScale{})
                   e.Refusal = "Pictures larger than the project are written as PNG, TIFF, JPEG or PPM.";
                 return e;
               });
  // Settings are loaded before the dialog runs and stored back only when it is accepted.
  size.Load(session_.settings);
  if (!session_.Prompts().RunDialog(size)) return;
  size.Store(session_.settings);
  std::string why;
  // Scale returns the chosen scale and fills why when that scale cannot be used.
  const PictureScale scale = size.Scale(why);

  int32_t flags = choice.Flags;
  // For formats that ask for quality, the quality dialog's value replaces the flags; cancelling it
  // ends the export.
  if (choice.AsksQuality) {
    ImageQualityDialog& quality = ImageQuality();
    quality.ResetQuality();
    if (!session_.Prompts().RunDialog(quality)) return;
    flags = quality.Quality();
  }
  // The folder is remembered before the check below, so it is kept even when the export is
  // refused.
  ImagesFolder = QFileInfo(target.Path).absolutePath();

  if (!why.empty()) {
    session_.Prompts().Error(QString::fromStdString(why));
    return;
  }
  // A scale other than the default, or a DPI above 0, goes through the poster job; otherwise the
  // output snapshot is written directly.
  if (scale != PictureScale{} || size.Dpi() > 0) {
    ExportLargePicture(target.Path, scale, size.Dpi(), flags);
    return;
  }
  // The snapshot fills OutputImage for the save and is dropped right after it.
  session_.TakeOutputSnapshot();
  const bool written = SaveImageFile(session_.OutputImage, LocalFileName(target.Path), flags);
  session_.DropOutputSnapshot();
  // Unlike a silent failure, the user learns that no file was written.
  if (!written) session_.Prompts().Error("Cannot export the image.");
}

// Writes a scaled picture in a stream format through RunPosterJob, which runs under the view's
// dialog parent with a "Writing" caption. Returns whether the file was written: a cancelled job
// returns false with no message, and a failure is logged and shown with the job's error.
bool DialogCommands::ExportLargePicture(const QString& path, PictureScale scale, double dpi, int32_t jpegQuality) {
  const std::string name = LocalFileName(path);
  const std::optional<StreamFormat> format = StreamFormatOf(LowerExtension(name));
  if (!format) {
    session_.Prompts().Error("Pictures larger than the project are written as PNG, TIFF, JPEG or PPM.");
    return false;
  }
  PosterRequest request;
  request.Scale = scale;
  request.Output = name;
  request.Format = *format;
  // A jpegQuality of 0 or less gives JPEG quality 90.
  request.Options.JpegQuality = jpegQuality > 0 ? jpegQuality : 90;
  request.Options.Dpi = dpi;
  request.MemoryLimit = uint64_t(UsablePosterMemory(session_.settings.Get(settings::kPosterMemory))) << 20;
  const PosterResult r = RunPosterJob(view_.DialogParent(), QString("Writing %1...").arg(QFileInfo(path).fileName()),
                                      session_.project, session_.canvas, RenderState::Of(session_.renderer), request);
  if (r.Written || r.Cancelled) return r.Written;
  std::fprintf(stderr, "plumavo: exporting %s failed: %s\n", name.c_str(), r.Error.c_str());
  session_.Prompts().Error("Cannot export the image.\n" + QString::fromStdString(r.Error));
  return false;
}

// ---------------------------------------------------------------------------
// Tips, about and help

AboutDialog& DialogCommands::About() {
  // Without an adopted splash, the about box is made and owned here; after AdoptSplash, about_
  // points to the splash, which this object does not own.
  if (about_ == nullptr) {
    ownAbout_ = std::make_unique<AboutDialog>();
    about_ = ownAbout_.get();
    about_->OpenUrl = [this](const QUrl& url) {
      if (OpenUrl) OpenUrl(url);
    };
  }
  return *about_;
}

// Resetting ownAbout_ destroys any about box made earlier; the splash then serves as the about box
// and, once it reports that it is done, brings up the start-up tips.
void DialogCommands::AdoptSplash(AboutDialog& splash) {
  about_ = &splash;
  ownAbout_.reset();
  splash.OpenUrl = [this](const QUrl& url) {
    if (OpenUrl) OpenUrl(url);
  };
  // Run under Safely, since this callback comes from the splash and not from a bound command.
  splash.OnSplashDone = [this] { Safely([&] { ShowTipsAtStartup(); }); };
}

void DialogCommands::ShowTipsAtStartup() {
  // The tips open at start-up only when the stored tip state asks for them.
  if (!LoadTipState(Tips().Store()).ShowTips) return;
  OpenTips();
}

void DialogCommands::OpenTips() {
  TipsDialog& tips = Tips();
  // Each opening starts at the first tip.
  tips.ShowFirstTip();
  session_.Prompts().RunDialog(tips);
}

void DialogCommands::HelpAboutClick() { session_.Prompts().RunDialog(About()); }

void DialogCommands::ShowHelpContents() { Help().ShowTopic(HelpTopic::Contents); }
void DialogCommands::ShowTutorial() { Help().ShowTopic(HelpTopic::Tutorial); }
void DialogCommands::ShowSupport() { Help().ShowTopic(HelpTopic::Support); }

QUrl DialogCommands::FeedbackUrl() {
  // A mailto link to the feedback address, with the application title in the subject.
  return QUrl(QString("mailto:") + links::kFeedbackMail + "?subject=Feedback on " + kApplicationTitle);
}

void DialogCommands::SendFeedback() {
  // This and the two link commands below do nothing while OpenUrl is empty.
  if (OpenUrl) OpenUrl(FeedbackUrl());
}

void DialogCommands::CheckForUpdates() {
  if (OpenUrl) OpenUrl(QUrl(links::kDownloadPage));
}

void DialogCommands::OpenWebSite() {
  if (OpenUrl) OpenUrl(QUrl(links::kWebSite));
}

}  // namespace plumavo
