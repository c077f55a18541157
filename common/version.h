#pragma once

// The texts each program describes itself with; the one place they are kept.
namespace version {

inline constexpr const char* kFileDescription = "ScreenSaver";
inline constexpr const char* kLanguage = "US English";
inline constexpr unsigned kLanguageId = 0x0409;

struct ProgramVersion {
  const char* name;          // executable and package name
  const char* product_name;  // product name of the version record
  const char* file_version;  // four-part file version
  const char* package_version;
};

// packaging/CMakeLists.txt reads these records for the Debian packages: keep each on one line.
inline constexpr ProgramVersion kVelorin{"velorin", "Velorin 1.0", "1.0.0.1", "1.0.0.1"};
inline constexpr ProgramVersion kPlenwick{"plenwick", "Plenwick 1.0", "1.0.0.0", "1.0.0.0"};

}  // namespace version
