// One editing session: the project being worked on with everything that
// belongs to it for the whole run (the canvas, the window's bitmaps, the
// renderer, the shape editor, the settings, the preferences and the prompts).
// Commands and dialogs work on the session and announce what they changed;
// the window listens to Changed and refreshes its interface, composes the
// canvas and renders once, as the change asks. The session knows no widget.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <QFlags>
#include <QObject>

#include "app/session/prompts.h"
#include "app/settings/preferences.h"
#include "app/settings/settings_store.h"
#include "canvas/canvas_style.h"
#include "editing/shape_editor.h"
#include "model/project.h"
#include "render/ifs/renderer.h"
#include "surface/bitmap32.h"

namespace plumavo {

// What a change touched, so that the window does only the work it needs.
enum class Change : uint16_t {
  Shapes = 1 << 0,       // vertices or the shapes' settings: render
  Selection = 1 << 1,    // the selected shape: the panel shows its settings
  Canvas = 1 << 2,       // canvas style, colour or gradient: compose and render
  Size = 1 << 3,         // project size: lay the view out, compose and render
  Background = 1 << 4,   // background image: compose and render
  FileName = 1 << 5,     // the window caption
  Saved = 1 << 6,        // the saved state: the commands that depend on it
  Preferences = 1 << 7,  // render preferences
  Recording = 1 << 8,    // an animation recording started or stopped
};
Q_DECLARE_FLAGS(Changes, Change)
Q_DECLARE_OPERATORS_FOR_FLAGS(Changes)

// Everything a newly opened or made project changes.
inline constexpr Changes kWholeDocument =
    Changes(Change::Shapes) | Change::Selection | Change::Canvas | Change::Size | Change::Background;

class Session : public QObject {
  Q_OBJECT
 public:
  explicit Session(std::unique_ptr<Prompter> prompts, QObject* parent = nullptr);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Project project;
  CanvasState canvas;
  Bitmap32 ViewBitmap;   // the view's own bitmap, BackColor
  Bitmap32 CanvasLayer;  // composed canvas and rendered picture
  Bitmap32 OutputImage;  // snapshot for export, printing and frames
  Renderer renderer;
  // The one settings store of the program; every module and dialog reads
  // and writes through it.
  SettingsStore settings;
  // Preferences as read from the store (the renderer and the editor get
  // usable values of them).
  StoredPreferences preferences;
  std::unique_ptr<ShapeEditor> editor;

  Prompter& Prompts() { return *prompts_; }
  // Replaces the dialogs (tests install a ScriptedPrompter).
  void SetPrompts(std::unique_ptr<Prompter> prompts);

  // Tells the window what changed: it refreshes, composes and renders once.
  void Announce(Changes what) { emit Changed(what); }

  // The project's size with the bitmaps that follow it; the caller announces
  // Change::Size when the rest of its change is done.
  void SetProjectSize(int32_t width, int32_t height);

  // The picture: the canvas composed under the project, then the fractal
  // rendered onto it. Each tells the window when its pixels changed.
  void Compose();
  void Render();
  std::chrono::steady_clock::duration LastRenderTime() const { return lastRenderTime_; }

  // The picture as it is now, for export, printing and movie frames.
  void TakeOutputSnapshot() { OutputImage.Assign(CanvasLayer); }
  void DropOutputSnapshot() { OutputImage.SetSize(0, 0); }

 signals:
  void Changed(Changes what);
  void Composed();
  // leftOpaque: the renderer left the layer fully opaque.
  void Rendered(bool leftOpaque);

 private:
  std::unique_ptr<Prompter> prompts_;
  std::chrono::steady_clock::duration lastRenderTime_{};
};

}  // namespace plumavo
