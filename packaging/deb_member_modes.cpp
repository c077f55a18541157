// Gives every member of a Debian package (an ar archive: debian-binary,
// control.tar.*, data.tar.*) the mode 0644 in its ar header, in place.
// CPack writes those three files under the packager's umask and records
// their modes as they are on disk, so without this a package made under
// umask 077 differs in bytes from one made under 022 (dpkg-deb itself
// always writes 0644).
//
//   deb_member_modes PACKAGE.deb

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The ar format: an 8-byte magic, then per member a 60-byte header (name 16,
// time 12, owner 6, group 6, mode 8 in octal, size 10 in decimal, "`\n"),
// its bytes, and one '\n' of padding after an odd size.
constexpr char kMagic[] = "!<arch>\n";
constexpr std::size_t kMagicSize = 8;
constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kModeOffset = 40;
constexpr std::size_t kSizeOffset = 48;
constexpr char kMode[] = "100644  ";

int Fail(const std::string& why) {
  std::fprintf(stderr, "deb_member_modes: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: deb_member_modes PACKAGE.deb");
  const std::string path = argv[1];
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot read " + path);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bytes.size() < kMagicSize || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
    return Fail(path + " is not an ar archive");

  int members = 0;
  std::size_t at = kMagicSize;
  while (at < bytes.size()) {
    if (bytes.size() - at < kHeaderSize || bytes[at + 58] != '`' || bytes[at + 59] != '\n')
      return Fail(path + ": a member header is cut short or damaged at byte " + std::to_string(at));
    std::size_t size = 0;
    for (std::size_t i = kSizeOffset; i < kSizeOffset + 10 && bytes[at + i] != ' '; ++i) {
      const char digit = bytes[at + i];
      if (digit < '0' || digit > '9') return Fail(path + ": a member size is not a number");
      size = size * 10 + static_cast<std::size_t>(digit - '0');
    }
    std::memcpy(&bytes[at + kModeOffset], kMode, sizeof kMode - 1);
    at += kHeaderSize + size + (size % 2);
    ++members;
  }
  if (at != bytes.size()) return Fail(path + ": the last member runs past the end of the file");
  if (members == 0) return Fail(path + " has no members");

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return Fail("cannot write " + path);
  return 0;
}
