// Host tool of the Windows build: writes a program's resource script, its
// application manifest and its icon file from the version texts in
// common/version.h (which the build makes from common/programs.txt) and the
// picture in common/icon.cpp. Runs on the build machine, not on Windows.
//
//   make_resources velorin|plenwick OUTPUT_DIR [SAVER_NAME]
//
// writes OUTPUT_DIR/<program>.rc, <program>.manifest and <program>.ico. With
// SAVER_NAME they are the screen saver's, SAVER_NAME.scr: its version record
// names that file, and string 1 of its string table is SAVER_NAME, the name
// the Screen Saver Settings list it by (without one, Windows shows the file
// name).

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/icon.h"
#include "common/version.h"
#include "platform/win32/resources/resource_ids.h"

namespace {

// The version record's strings are UTF-16: code page 1200.
constexpr unsigned kUnicodeCodePage = 1200;
constexpr unsigned kOsNtWindows32 = 0x00040004;  // VOS_NT_WINDOWS32
constexpr unsigned kFileTypeApp = 1;             // VFT_APP
constexpr int kManifestResourceId = 1;           // CREATEPROCESS_MANIFEST_RESOURCE_ID
constexpr int kManifestResourceType = 24;        // RT_MANIFEST

// A string literal of a resource script: quotes doubled, backslashes escaped.
std::string RcString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += "\"\"";
    else if (c == '\\') quoted += "\\\\";
    else quoted += c;
  }
  return quoted + "\"";
}

// "1.0.0.1" as the four numbers of a binary version, comma-separated; empty
// when the text is not four dot-separated numbers below 65536.
std::string VersionNumbers(const char* text) {
  unsigned parts[4] = {};
  int used = -1;
  if (std::sscanf(text, "%u.%u.%u.%u%n", &parts[0], &parts[1], &parts[2], &parts[3], &used) != 4 || used < 0 ||
      text[used] != '\0') {
    return {};
  }
  for (const unsigned part : parts) {
    if (part > 0xFFFF) return {};
  }
  std::ostringstream out;
  out << parts[0] << ',' << parts[1] << ',' << parts[2] << ',' << parts[3];
  return out.str();
}

// The executable the resources go into: the program's .exe, or its screen
// saver's .scr.
struct Executable {
  std::string internal_name;
  std::string file_name;
  std::string saver_name;  // empty for the .exe
};

std::string ResourceScript(const version::ProgramVersion& program, const Executable& executable,
                           const std::string& numbers, const std::string& dir) {
  char block[16];
  std::snprintf(block, sizeof block, "%04X%04X", version::kLanguageId, kUnicodeCodePage);
  const std::string name = program.name;
  std::ostringstream rc;
  rc << "// Made by make_resources from common/version.h and common/icon.cpp; do not edit.\n"
     << kProgramIconId << " ICON " << RcString(dir + "/" + name + ".ico") << "\n"
     << kManifestResourceId << ' ' << kManifestResourceType << ' ' << RcString(dir + "/" + name + ".manifest")
     << "\n\n";
  if (!executable.saver_name.empty()) {
    // In the language of the version record, like every resource here.
    rc << "LANGUAGE 0x" << std::hex << (version::kLanguageId & 0x3FF) << ", 0x" << (version::kLanguageId >> 10)
       << std::dec << "\n"
       << "STRINGTABLE\n"
       << "BEGIN\n"
       << "  " << kSaverNameStringId << ", " << RcString(executable.saver_name) << "\n"
       << "END\n\n";
  }
  rc << "1 VERSIONINFO\n"
     << "FILEVERSION " << numbers << "\n"
     << "PRODUCTVERSION " << numbers << "\n"
     << "FILEFLAGSMASK 0x3F\n"
     << "FILEFLAGS 0x0\n"
     << "FILEOS 0x" << std::hex << kOsNtWindows32 << std::dec << "\n"
     << "FILETYPE " << kFileTypeApp << "\n"
     << "FILESUBTYPE 0x0\n"
     << "BEGIN\n"
     << "  BLOCK \"StringFileInfo\"\n"
     << "  BEGIN\n"
     << "    BLOCK \"" << block << "\"\n"
     << "    BEGIN\n"
     << "      VALUE \"FileDescription\", " << RcString(version::kFileDescription) << "\n"
     << "      VALUE \"FileVersion\", " << RcString(program.file_version) << "\n"
     << "      VALUE \"InternalName\", " << RcString(executable.internal_name) << "\n"
     << "      VALUE \"OriginalFilename\", " << RcString(executable.file_name) << "\n"
     << "      VALUE \"ProductName\", " << RcString(program.product_name) << "\n"
     << "      VALUE \"ProductVersion\", " << RcString(program.file_version) << "\n"
     << "    END\n"
     << "  END\n"
     << "  BLOCK \"VarFileInfo\"\n"
     << "  BEGIN\n"
     << "    VALUE \"Translation\", 0x" << std::hex << version::kLanguageId << std::dec << ", "
     << kUnicodeCodePage << "\n"
     << "  END\n"
     << "END\n";
  return rc.str();
}

// Per-monitor DPI awareness (so twips follow each monitor's DPI and Windows
// does not scale the window's bitmap), the Windows versions the program was
// written for, and no elevation.
std::string Manifest(const version::ProgramVersion& program) {
  std::ostringstream xml;
  xml << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name=")"
      << program.name << R"(" version=")" << program.file_version << R"(" processorArchitecture="amd64"/>
  <description>)"
      << version::kFileDescription << R"(</description>
  <compatibility xmlns="urn:schemas-microsoft-com:compatibility.v1">
    <application>
      <supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>
      <supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>
      <supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>
      <supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>
    </application>
  </compatibility>
  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>
    </windowsSettings>
  </application>
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
      </requestedPrivileges>
    </security>
  </trustInfo>
</assembly>
)";
  return xml.str();
}

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFFu);
  Put16(out, value >> 16);
}

// The icon file: one 16x16 image of 8 bits a pixel whose palette is the 256
// grey levels, so each pixel's index is its grey level; the mask leaves every
// pixel opaque.
std::vector<std::uint8_t> IconFile() {
  constexpr unsigned kSide = kIconSize;
  constexpr unsigned kColourBytes = kSide * kSide;             // rows of 16 bytes, already 4-aligned
  constexpr unsigned kMaskBytes = kSide * 4;                   // 1 bit a pixel, rows padded to 32 bits
  constexpr unsigned kHeaderBytes = 40;                        // BITMAPINFOHEADER
  constexpr unsigned kPaletteBytes = 256 * 4;
  constexpr unsigned kImageBytes = kHeaderBytes + kPaletteBytes + kColourBytes + kMaskBytes;
  constexpr unsigned kDirectoryBytes = 6 + 16;
  static_assert(kSide == 16);

  std::vector<std::uint8_t> out;
  // Directory: reserved, type 1 (icon), one image.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  // Its entry: width, height, colour count (0: 256), reserved, planes, bits, size, offset.
  out.push_back(kSide);
  out.push_back(kSide);
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, kImageBytes);
  Put32(out, kDirectoryBytes);
  // The image's bitmap header; its height counts the colour rows and the mask rows.
  Put32(out, kHeaderBytes);
  Put32(out, kSide);
  Put32(out, 2 * kSide);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);  // no compression
  Put32(out, kColourBytes + kMaskBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 256);
  Put32(out, 0);
  for (unsigned grey = 0; grey < 256; ++grey) {
    out.push_back(static_cast<std::uint8_t>(grey));  // blue
    out.push_back(static_cast<std::uint8_t>(grey));  // green
    out.push_back(static_cast<std::uint8_t>(grey));  // red
    out.push_back(0);
  }
  // Rows bottom to top.
  for (int y = kIconSize - 1; y >= 0; --y) {
    for (int x = 0; x < kIconSize; ++x) out.push_back(kIconGreyLevels[static_cast<std::size_t>(y * kIconSize + x)]);
  }
  out.insert(out.end(), kMaskBytes, 0);
  return out;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (!file) {
    std::fprintf(stderr, "make_resources: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_resources velorin|plenwick OUTPUT_DIR [SAVER_NAME]\n");
    return 2;
  }
  const std::string_view wanted = argv[1];
  const std::string dir = argv[2];
  const version::ProgramVersion* program = nullptr;
  for (const version::ProgramVersion* candidate : {&version::kVelorin, &version::kPlenwick}) {
    if (wanted == candidate->name) program = candidate;
  }
  if (program == nullptr) {
    std::fprintf(stderr, "make_resources: unknown program '%s'\n", argv[1]);
    return 2;
  }
  const std::string numbers = VersionNumbers(program->file_version);
  if (numbers.empty()) {
    std::fprintf(stderr, "make_resources: file version '%s' is not four numbers\n", program->file_version);
    return 1;
  }
  Executable executable{program->name, std::string(program->name) + ".exe", ""};
  if (argc == 4) {
    executable.saver_name = argv[3];
    executable.internal_name = executable.saver_name;
    executable.file_name = executable.saver_name + ".scr";
  }
  const std::string base = dir + "/" + program->name;
  const std::string rc = ResourceScript(*program, executable, numbers, dir);
  const std::string manifest = Manifest(*program);
  const std::vector<std::uint8_t> icon = IconFile();
  // The script last: it is what the resource compiler's rule watches.
  const bool written = WriteFile(base + ".ico", icon.data(), icon.size()) &&
                       WriteFile(base + ".manifest", manifest.data(), manifest.size()) &&
                       WriteFile(base + ".rc", rc.data(), rc.size());
  return written ? 0 : 1;
}
