/*
 * Drives the session's picture: the canvas is composed into CanvasLayer, then the fractal is
 * rendered onto it, each step announcing itself by signal so the window can refresh.
 */
#include "app/session/session.h"

#include "app/safely.h"

namespace plumavo {

Session::Session(std::unique_ptr<Prompter> prompts, QObject* parent)
    : QObject(parent), editor(std::make_unique<ShapeEditor>(project)), prompts_(std::move(prompts)) {}

Session::~Session() = default;

void Session::SetPrompts(std::unique_ptr<Prompter> prompts) { prompts_ = std::move(prompts); }

void Session::SetProjectSize(int32_t width, int32_t height) {
  project.Width = width;
  project.Height = height;
  ViewBitmap.SetSize(width, height);
  CanvasLayer.SetSize(width, height);
  // The layer is cleared so no pixels of the old size remain before the next compose.
  CanvasLayer.Clear(0x00000000u);
}

void Session::Compose() {
  Safely([&] { canvas.ComposeCanvas(project, CanvasLayer, &ViewBitmap); });
  emit Composed();
}

void Session::Render() {
  const auto start = std::chrono::steady_clock::now();
  Safely([&] { renderer.RenderImage(project, {canvas.CanvasPicture, canvas.CanvasColour}, CanvasLayer); });
  // The time covers only the renderer's call, not the signal's handlers.
  lastRenderTime_ = std::chrono::steady_clock::now() - start;
  emit Rendered(renderer.LeftLayerOpaque());
}

}  // namespace plumavo
