#include "common/programcontext.h"

#include "common/data.h"
#include "settings/config.h"
#include "settings/versioninfo.h"

// Built once, on the first call; it holds references, so later changes to the globals, Messages
// included, show through it.
const ProgramContext& ThisProgram() {
    static const ProgramContext context{Config,     StopRequested, Closing,     ProgramDir,
                                        DesktopDir, StartupDir,    ExecuteMode, CommandLineArgs,
                                        Messages,   VersionInfo};
    return context;
}
