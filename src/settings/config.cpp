/*
 * Holds the one program-wide settings record, starting with its field defaults.
 */
#include "settings/config.h"

TConfig Config;
