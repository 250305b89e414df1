/*
 * Builds the constant version record once at start-up through an immediately called lambda;
 * strings not set here stay empty.
 */
#include "settings/versioninfo.h"

const TVersionInfo VersionInfo = [] {
    TVersionInfo v;
    v.Major = 4;
    v.Minor = 3;
    v.Release = 0;
    v.Build = 0;
    v.Language = "040904E4";
    v.FileDescription = "Tasklane batch runner";
    v.FileVersion = "4.3.0.0";
    v.InternalName = "tasklane";
    v.OriginalFilename = "tasklane";
    v.ProductName = "Tasklane";
    v.ProductVersion = "4";
    return v;
}();
