#pragma once
#include "media_source/test_frame_generator.h"

namespace vireta {

// The local time of day from the system clock.
TimeOfDay CurrentLocalTimeOfDay();

}  // namespace vireta
