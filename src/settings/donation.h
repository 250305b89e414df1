#pragma once
#include "settings/config.h"

#include <cstdint>

// Whether the donation reminder is due on the day `today` (a day number as the settings store
// counts them): more than 100 days after the first run, then after every further 100 days, and
// never once the user has declined.
bool IsDonationDue(const TConfig& config, std::int64_t today);
