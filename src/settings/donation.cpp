#include "settings/donation.h"

bool IsDonationDue(const TConfig& config, std::int64_t today) {
    if (config.DonationDoNotBother) {
        return false;
    }
    // today - InstallDate > (count + 1) * 100, rearranged so that no day number, however far off
    // (a hand-edited settings file), can overflow: the right side stays within about ±2^38.
    const std::int64_t threshold = (static_cast<std::int64_t>(config.DonationShownCount) + 1) * 100;
    return today > static_cast<std::int64_t>(config.InstallDate) + threshold;
}
