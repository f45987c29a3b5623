/*
 * Moves the six rendering preferences and the tip state between a SettingsStore and plain structs.
 * Loading falls back to the table's default for each value, and storing reports whether every
 * write reached the store. Clamping is kept separate, so a loaded struct holds exactly what was
 * stored.
 */
#include "app/settings/preferences.h"

namespace plumavo {

StoredPreferences LoadPreferences(const SettingsStore& store) {
  StoredPreferences p;
  p.RenderingLoops = store.Get(settings::kRenderingLoops);
  p.RealTimeRendering = store.Get(settings::kRealTimeRendering);
  p.Antialiased = store.Get(settings::kAntialiased);
  p.AnimationQuality = store.Get(settings::kAnimationQuality);
  p.FrameRate = store.Get(settings::kFrameRate);
  p.PosterMemory = store.Get(settings::kPosterMemory);
  return p;
}

bool StorePreferences(SettingsStore& store, const StoredPreferences& p) {
  // The && chain stops at the first failed write, so the later keys keep their old stored values.
  return store.Set(settings::kRenderingLoops, p.RenderingLoops) &&
         store.Set(settings::kRealTimeRendering, p.RealTimeRendering) &&
         store.Set(settings::kAntialiased, p.Antialiased) &&
         store.Set(settings::kAnimationQuality, p.AnimationQuality) && store.Set(settings::kFrameRate, p.FrameRate) &&
         store.Set(settings::kPosterMemory, p.PosterMemory);
}

// Each clamps through IntSetting::Usable: for example, a stored frame rate of 0 becomes 1 and 45
// becomes 30.
int32_t UsableRenderingLoops(int32_t stored) { return settings::kRenderingLoops.Usable(stored); }
int32_t UsableFrameRate(int32_t stored) { return settings::kFrameRate.Usable(stored); }
int32_t UsableAnimationQuality(int32_t stored) { return settings::kAnimationQuality.Usable(stored); }
int32_t UsablePosterMemory(int32_t stored) { return settings::kPosterMemory.Usable(stored); }

TipState LoadTipState(const SettingsStore& store) {
  return {store.Get(settings::kTipsIndex), store.Get(settings::kShowTips)};
}

bool StoreTipState(SettingsStore& store, const TipState& t) {
  return store.Set(settings::kTipsIndex, t.Index) && store.Set(settings::kShowTips, t.ShowTips);
}

}  // namespace plumavo
