/*
 * Declares the program's version record and its one shared constant instance; the four numeric
 * parts are unsigned 16-bit, and every text field defaults to empty.
 */
#pragma once
#include <cstdint>
#include <string>

// The program's own version information.
struct TVersionInfo {
    std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
    std::string Language;
    std::string CompanyName;
    std::string FileDescription;
    std::string FileVersion;
    std::string InternalName;
    std::string LegalCopyright;
    std::string LegalTrademarks;
    std::string OriginalFilename;
    std::string ProductName;
    std::string ProductVersion;
    std::string Comments;
};

extern const TVersionInfo VersionInfo;
