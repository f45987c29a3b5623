/*
 * Carries out the window's dialog commands: canvas size and colour, importing and clearing the
 * background image, image export, and the help, tips and about windows with their outside links.
 * The constructor binds each command id to one method here. The dialogs are made on first use and
 * then reused, so they keep their last entries. Each command that changes the project ends with
 * the same steps: mark it unsaved, refresh the interface state, compose the canvas and render it.
 * Web and mail addresses, including those from the help and about windows, all go through OpenUrl,
 * which hands them to the desktop unless replaced.
 */
#include "app/dialog_commands.h"
#include "app/user_folders.h"

#include <cstdio>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/about_dialog.h"
#include "app/background_dialog.h"
#include "app/canvas_size_dialog.h"
#include "app/export_size_dialog.h"
#include "app/help_viewer.h"
#include "app/image_filters.h"
#include "app/image_quality_dialog.h"
#include "app/links.h"
#include "app/main_window.h"
#include "app/poster_export.h"
#include "app/preferences.h"
#include "app/safely.h"
#include "app/tips_dialog.h"
#include "app/widgets.h"
#include "media/image_decoder.h"
#include "media/image_file.h"
#include "media/image_stream.h"
#include "poster/poster_job.h"

namespace plumavo {

// Parented to the window, so Qt deletes this object with it. ProgramFolder starts as the program
// file's folder and seeds the first import and export folders.
DialogCommands::DialogCommands(MainWindow& window)
    : QObject(&window), ProgramFolder(QCoreApplication::applicationDirPath()), w_(window) {
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // The menu text carries the web site's name between "&Browse " and "...", and the & marks the
  // access key.
  window.Action(CommandId::HelpWebSite)->setText(QString("&Browse ") + links::kWebSiteName + "...");

  // The commands this module carries out.
  window.commands->Bind(CommandId::ProjectCanvasSize, [this] { ChangeCanvasSize(); });
  // Each binding captures this, so the commands stay valid as long as the window that owns this
  // object.
  window.commands->Bind(CommandId::BackgroundImport, [this] { ImportBackground(); });
  window.commands->Bind(CommandId::BackgroundClear, [this] { ClearBackground(); });
  window.commands->Bind(CommandId::FileExport, [this] { ExportImage(); });
  window.commands->Bind(CommandId::HelpContents, [this] { ShowHelpContents(); });
  window.commands->Bind(CommandId::HelpTips, [this] { OpenTips(); });
  window.commands->Bind(CommandId::HelpTutorial, [this] { ShowTutorial(); });
  window.commands->Bind(CommandId::HelpFeedback, [this] { SendFeedback(); });
  window.commands->Bind(CommandId::HelpSupport, [this] { ShowSupport(); });
  window.commands->Bind(CommandId::HelpLatestVersion, [this] { CheckForUpdates(); });
  window.commands->Bind(CommandId::HelpWebSite, [this] { OpenWebSite(); });
  window.commands->Bind(CommandId::HelpAbout, [this] { HelpAboutClick(); });
}

BackgroundAlignDialog& DialogCommands::BackgroundAlign() {
  // Created on the first call only. The window is its Qt parent and deletes it, so the raw pointer
  // is never deleted here and the dialog keeps its last radio choice between imports.
  if (backgroundAlign_ == nullptr) backgroundAlign_ = new BackgroundAlignDialog(&w_);
  return *backgroundAlign_;
}

ExportSizeDialog& DialogCommands::ExportSize() {
  if (exportSize_ == nullptr) exportSize_ = new ExportSizeDialog(&w_);
  return *exportSize_;
}

ImageQualityDialog& DialogCommands::ImageQuality() {
  if (imageQuality_ == nullptr) imageQuality_ = new ImageQualityDialog(&w_);
  return *imageQuality_;
}

TipsDialog& DialogCommands::Tips() {
  if (tips_ == nullptr) {
    tips_ = new TipsDialog(&w_);
    // The store is looked up at each call, so the tips always read the window's current settings.
    tips_->Store = [this]() -> SettingsStore& { return w_.settings; };
  }
  return *tips_;
}

HelpViewer& DialogCommands::Help() {
  if (help_ == nullptr) {
    help_ = new HelpViewer(&w_);
    // This routes through this object's OpenUrl instead of copying it, so replacing or clearing
    // OpenUrl later also redirects the help window's links.
    help_->OpenUrl = [this](const QUrl& url) {
      if (OpenUrl) OpenUrl(url);
    };
  }
  return *help_;
}

DialogCommands::~DialogCommands() = default;

QString DialogCommands::FolderBesideProgram(const QString& name) const {
  // Gives the first import and export folders, for example "Background" or "Images". StartFolder
  // also receives the Pictures location.
  return StartFolder(ProgramFolder, name, QStandardPaths::PicturesLocation);
}

// ---------------------------------------------------------------------------
// Project size and colour

void DialogCommands::ChangeCanvasSize() {
  Project& p = w_.project;
  // An empty QSize tells the dialog there is no background image, and the dialog then disables its
  // fit check box.
  const QSize background =
      p.BackgroundImage.Empty() ? QSize() : QSize(p.BackgroundImage.Width(), p.BackgroundImage.Height());
  // Made on first use; the window comes up without it.
  if (canvasSizeDialog == nullptr) {
    canvasSizeDialog = new CanvasSizeDialog([this]() -> Prompter& { return w_.Prompts(); }, &w_);
    canvasSizeDialog->SetCursors(w_.CursorOf(EditCursor::EyeDrop), w_.CursorOf(EditCursor::Hand));
  }
  canvasSizeDialog->Load(p.Width, p.Height, p.BackColor, background);
  // Cancel leaves the project exactly as it was.
  if (!w_.Prompts().RunDialog(*canvasSizeDialog)) return;
  const int width = canvasSizeDialog->WidthValue();
  const int height = canvasSizeDialog->HeightValue();
  const BgrColor color = canvasSizeDialog->BackColor();
  // The dialog's OK refuses these already; a size outside the range never
  // reaches the surfaces.
  if (width < kMinProjectSize || width > kMaxProjectSize || height < kMinProjectSize || height > kMaxProjectSize)
    return;
  // If nothing changed, the project keeps its saved state and nothing is redrawn.
  if (width == p.Width && height == p.Height && color == p.BackColor) return;
  p.BackColor = color;
  // The size is set first, then the view is laid out and centred for it, before the shared
  // refresh.
  w_.SetProjectSize(width, height);
  w_.LayoutView();
  w_.CentreView();
  p.ProjectSaved = false;
  w_.UpdateInterfaceState();
  w_.ComposeCanvas();
  w_.RenderImage();
}

// ---------------------------------------------------------------------------
// Background image

void DialogCommands::ImportBackground() {
  // The first import starts in "Background" beside the program. Later imports start where the last
  // image came from.
  if (BackgroundFolder.isEmpty()) BackgroundFolder = FolderBesideProgram("Background");
  const std::optional<QString> file =
      w_.Prompts().OpenFileName("Load Image File", BackgroundFolder, OpenPictureFilterText());
  if (!file) return;
  // The window is drawn at once, before the blocking decode below stops the event loop from
  // painting the area the file dialog covered.
  w_.repaint();
  BackgroundFolder = QFileInfo(*file).absolutePath();

  // A scratch picture of its own: the project's image is replaced only once
  // the placement is confirmed.
  Bitmap32 scratch;
  // Opaque drawing is set before the decode fills the scratch picture.
  scratch.DrawMode = DrawingMode::Opaque;
  // Decoded in a child process: a damaged file from anywhere costs this
  // message, never the program and the work in it.
  DecodeStatus decoded = DecodeStatus::NoDecoder;
  {
    const BusyCursor busy;
    // The busy cursor lasts only for the decode, so it is gone before the error message or the
    // placement dialog.
    decoded = DecodeImageFileIsolated(scratch, LocalFileName(*file));
  }
  if (decoded != DecodeStatus::Ok) {
    // The exact status goes to stderr, and the user gets a short message.
    std::fprintf(stderr, "plumavo: background image %s: %s\n", LocalFileName(*file).c_str(), DecodeStatusText(decoded));
    w_.Prompts().Error("The image is not usable.");
    return;
  }
  // Cancelling the placement drops the scratch picture and leaves the project's background
  // untouched.
  if (!w_.Prompts().RunDialog(BackgroundAlign())) return;

  Project& p = w_.project;
  p.BackgroundImage = std::move(scratch);
  // Center keeps the project's size. ResizeCanvas makes the project the image's size, so a 1024 x
  // 768 image gives a 1024 x 768 project.
  if (BackgroundAlign().Chosen() == BackgroundAlignDialog::Placement::ResizeCanvas) {
    w_.SetProjectSize(p.BackgroundImage.Width(), p.BackgroundImage.Height());
    w_.LayoutView();
    w_.CentreView();
  }
  p.ProjectSaved = false;
  w_.UpdateInterfaceState();
  w_.ComposeCanvas();
  w_.RenderImage();
}

void DialogCommands::ClearBackground() {
  Project& p = w_.project;
  // Setting the size to zero drops the image. The project's own size stays.
  p.BackgroundImage.SetSize(0, 0);
  p.ProjectSaved = false;
  w_.UpdateInterfaceState();
  w_.ComposeCanvas();
  w_.RenderImage();
}

// ---------------------------------------------------------------------------
// Image export

void DialogCommands::ExportImage() {
  // Only the first export seeds the folder and "bmp" as the default extension. Later exports reuse
  // what the last one chose.
  if (ImagesFolder.isEmpty()) {
    ImagesFolder = FolderBesideProgram("Images");
    ExportDefaultExt = "bmp";
  }
  const QString projectName = QString::fromStdString(w_.project.ProjectFileName);
  Prompter::SaveRequest request;
  request.Title = "Save Image As";
  request.Folder = ImagesFolder;
  // The suggested name is the project file's name without its folder or last extension, so
  // "work/garden.abc" gives "garden". "Untitled" is kept as it is.
  request.FileName = projectName == "Untitled" ? projectName : QFileInfo(projectName).completeBaseName();
  request.Filter = SavePictureFilterText();
  request.DefaultExt = ExportDefaultExt;
  request.FilterIndex = ExportFilterIndex;
  const std::optional<QString> file = w_.Prompts().SaveFileWithFilter(request);
  if (!file) return;
  w_.repaint();

  // The filter the user ended on is remembered for the next export.
  ExportFilterIndex = request.FilterIndex;
  const ExportTarget target = ExportTargetFor(*file, request.FilterIndex);
  // From the chosen filter, target and choice derive the path, the next default extension, and the
  // flags or quality question for that file type.
  const ExportChoice choice = ExportChoiceFor(target.FilterIndex, ExportDefaultExt, 0);
  ExportDefaultExt = choice.DefaultExt;

  // How large: the project's size unless the user asks for more. What each
  // size takes is estimated for the file chosen, before anything starts.
  ExportSizeDialog& size = ExportSize();
  // The estimate callback captures the path, stream format, render state and memory limit by value
  // now, so every estimate the size dialog asks for uses the same output.
  const std::string path = LocalFileName(target.Path);
  const std::optional<StreamFormat> stream = StreamFormatOf(LowerExtension(path));
  const RenderState state = RenderState::Of(w_.renderer);
  // The memory setting counts MiB, and shifting by 20 gives bytes, so 512 becomes 536,870,912.
  const uint64_t memory = uint64_t(UsablePosterMemory(w_.settings.Get(settings::kPosterMemory))) << 20;
  size.Prepare(w_.project.Width, w_.project.Height, [this, path, stream, state, memory](PictureScale scale) {
    PosterRequest r;
    r.Scale = scale;
    r.Output = path;
    r.Format = stream.value_or(StreamFormat::Png);
    r.MemoryLimit = memory;
    PosterEstimate e = EstimatePoster(w_.project, w_.canvas, state, r);
    // A file type with no stream format can only be written at the project's own size. Any other
    // scale carries a refusal, which disables the dialog's OK.
    if (!stream && scale != PictureScale{})
      e.Refusal = "Pictures larger than the project are written as PNG, TIFF, JPEG or PPM.";
    return e;
  });
  size.Load(w_.settings);
  if (!w_.Prompts().RunDialog(size)) return;
  // The size choices are stored only after OK.
  size.Store(w_.settings);
  std::string why;
  const PictureScale scale = size.Scale(why);

  int32_t flags = choice.Flags;
  // For types that ask for a quality, the quality dialog's value replaces the filter's flags, and
  // cancelling that dialog ends the export.
  if (choice.AsksQuality) {
    ImageQualityDialog& quality = ImageQuality();
    quality.ResetQuality();
    if (!w_.Prompts().RunDialog(quality)) return;
    flags = quality.Quality();
  }
  // The folder is remembered even when the size is refused below.
  ImagesFolder = QFileInfo(target.Path).absolutePath();

  // When ScaleFor cannot reach the requested size, it returns its reason, and that reason is shown
  // instead of a file being written.
  if (!why.empty()) {
    w_.Prompts().Error(QString::fromStdString(why));
    return;
  }
  // A larger scale, or a print size with its DPI, goes to the poster job even at the project's own
  // size. Only a plain export at project size saves the window's snapshot directly.
  if (scale != PictureScale{} || size.Dpi() > 0) {
    ExportLargePicture(target.Path, scale, size.Dpi(), flags);
    return;
  }
  w_.TakeOutputSnapshot();
  // The window's output snapshot is written, then shrunk to zero so its memory is not kept between
  // exports.
  const bool written = SaveImageFile(w_.OutputImage, LocalFileName(target.Path), flags);
  w_.OutputImage.SetSize(0, 0);
  // Unlike a silent failure, the user learns that no file was written.
  if (!written) w_.Prompts().Error("Cannot export the image.");
}

bool DialogCommands::ExportLargePicture(const QString& path, PictureScale scale, double dpi, int32_t jpegQuality) {
  const std::string name = LocalFileName(path);
  // This is the same type check that ExportImage's estimate applies. Here it is reported for
  // callers that come straight to this method.
  const std::optional<StreamFormat> format = StreamFormatOf(LowerExtension(name));
  if (!format) {
    w_.Prompts().Error("Pictures larger than the project are written as PNG, TIFF, JPEG or PPM.");
    return false;
  }
  PosterRequest request;
  request.Scale = scale;
  request.Output = name;
  request.Format = *format;
  // A quality of zero or less falls back to 90 for JPEG.
  request.Options.JpegQuality = jpegQuality > 0 ? jpegQuality : 90;
  request.Options.Dpi = dpi;
  request.MemoryLimit = uint64_t(UsablePosterMemory(w_.settings.Get(settings::kPosterMemory))) << 20;
  const PosterResult r = RunPosterJob(&w_, QString("Writing %1...").arg(QFileInfo(path).fileName()), w_.project,
                                      w_.canvas, RenderState::Of(w_.renderer), request);
  // A written file returns true. A cancel by the user returns false without a message, and only a
  // real failure is logged and shown.
  if (r.Written || r.Cancelled) return r.Written;
  std::fprintf(stderr, "plumavo: exporting %s failed: %s\n", name.c_str(), r.Error.c_str());
  w_.Prompts().Error("Cannot export the image.\n" + QString::fromStdString(r.Error));
  return false;
}

// ---------------------------------------------------------------------------
// Tips, about and help

AboutDialog& DialogCommands::About() {
  // Until a splash is adopted, About makes and owns a dialog of its own, with no Qt parent.
  if (about_ == nullptr) {
    ownAbout_ = std::make_unique<AboutDialog>();
    about_ = ownAbout_.get();
    about_->OpenUrl = [this](const QUrl& url) {
      if (OpenUrl) OpenUrl(url);
    };
  }
  return *about_;
}

// From here on About returns the splash window, so Help > About shows that same window, and any
// dialog About made earlier is deleted. about_ holds only a pointer, so the splash must stay alive
// while this object uses it.
void DialogCommands::AdoptSplash(AboutDialog& splash) {
  about_ = &splash;
  ownAbout_.reset();
  splash.OpenUrl = [this](const QUrl& url) {
    if (OpenUrl) OpenUrl(url);
  };
  // When the splash sequence ends, the tips may follow. Safely wraps the call because it comes
  // from the splash's timer.
  splash.OnSplashDone = [this] { Safely([&] { ShowTipsAtStartup(); }); };
}

void DialogCommands::ShowTipsAtStartup() {
  // At start-up the tips open only when the stored tip state asks for them.
  if (!LoadTipState(Tips().Store()).ShowTips) return;
  OpenTips();
}

void DialogCommands::OpenTips() {
  TipsDialog& tips = Tips();
  // The tips are reset to the first one before each showing.
  tips.ShowFirstTip();
  w_.Prompts().RunDialog(tips);
}

void DialogCommands::HelpAboutClick() { w_.Prompts().RunDialog(About()); }

void DialogCommands::ShowHelpContents() { Help().ShowTopic(HelpTopic::Contents); }
void DialogCommands::ShowTutorial() { Help().ShowTopic(HelpTopic::Tutorial); }
void DialogCommands::ShowSupport() { Help().ShowTopic(HelpTopic::Support); }

QUrl DialogCommands::FeedbackUrl() {
  return QUrl(QString("mailto:") + links::kFeedbackMail + "?subject=Feedback on " + kApplicationTitle);
}

void DialogCommands::SendFeedback() {
  // OpenUrl is a public std::function that may be empty, so each link checks it first.
  if (OpenUrl) OpenUrl(FeedbackUrl());
}

void DialogCommands::CheckForUpdates() {
  if (OpenUrl) OpenUrl(QUrl(links::kDownloadPage));
}

void DialogCommands::OpenWebSite() {
  if (OpenUrl) OpenUrl(QUrl(links::kWebSite));
}

}  // namespace plumavo
