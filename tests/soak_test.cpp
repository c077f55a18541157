// Long runs on the memory backend: a million frames of each window at a
// small size, with the model's ranges checked after every frame.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/memory/memory_host.h"
#include "plenwick/frm_cazimel.h"
#include "velorin/frm_velorin.h"

namespace {

constexpr long kFrames = 1'000'000;

TEST(Soak, VelorinStaysInRangeForAMillionFrames) {
  frmVelorin form;
  MemoryHost host(form, 64, 48);
  host.Start();
  // Half the width in twips: 64 pixels at 15 twips each, halved, is 480.
  const float half_width = 64 * 15 / 2.0f;
  for (long frame = 1; frame <= kFrames; ++frame) {
    ASSERT_TRUE(host.Tick());
    host.TakeFrame();
    const StarField& stars = form.Stars();
    for (int index = 0; index < StarCount; ++index) {
      const int z = stars.StarZ[index];
      const int depth = stars.StarDepth[index];
      // With z in -255 to 255, depth stays within 1 to 511 and never reaches 0. A star's offset
      // from the centre is StarX * 2038 / depth; with StarX at most 512 in size and depth at least
      // 1, it cannot pass 512 * 2038 = 1043456 twips.
      if (z < -255 || z > 255 || depth != z + 256 || !std::isfinite(stars.ScreenX[index]) ||
          !std::isfinite(stars.ScreenY[index]) || std::fabs(stars.ScreenX[index] - half_width) > 512.0f * 2038.0f) {
        FAIL() << "frame " << frame << " star " << index << ": z " << z << " depth " << depth << " x "
               << stars.ScreenX[index] << " y " << stars.ScreenY[index];
      }
    }
  }
}

TEST(Soak, PlenwickStaysInRangeForAMillionFrames) {
  frmCazimel form;
  constexpr int kWidth = 64, kHeight = 48;
  MemoryHost host(form, kWidth, kHeight);
  host.Window().random.ReplaceClockSeed(2026);
  host.Start();
  // Taken after Start and before the first tick, as the reference for Size and Color in the loop.
  const auto at_load = form.Set().Particles;
  for (long frame = 1; frame <= kFrames; ++frame) {
    ASSERT_TRUE(host.Tick());
    host.TakeFrame();
    for (int index = 0; index < ParticleCount; ++index) {
      const Particle& particle = form.Set().Particles[index];
      // In this 64 by 48 window X may run from 1 to 65 and Y from 1 to just under 74. Speed may
      // change within 1 to 26.
      if (particle.Size != at_load[index].Size || particle.Color != at_load[index].Color || particle.Speed < 1 ||
          particle.Speed > 26 || particle.X < 1 || particle.X > kWidth + 1 || particle.Y < 1 ||
          particle.Y >= kHeight + 26) {
        FAIL() << "frame " << frame << " particle " << index << ": X " << particle.X << " Y " << particle.Y
               << " Speed " << particle.Speed << " Size " << particle.Size;
      }
    }
  }
}

}  // namespace
