// The package note of one executable: an ELF note in section .note.package
// in the freedesktop package-metadata format (owner "FDO", type 0xcafe1a7e,
// a NUL-terminated JSON object). `readelf --notes` prints it, and since the
// section is loaded with the program, tools that read core files find it too.
//
// The texts come from common/version.h; PACKAGE_NOTE_PROGRAM names the
// program's record there (kVelorin or kPlenwick). The whole note is built at
// compile time; no code runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/version.h"

#ifndef PACKAGE_NOTE_PROGRAM
#error "PACKAGE_NOTE_PROGRAM must name a program record of common/version.h"
#endif

namespace {

constexpr const version::ProgramVersion& kProgram = version::PACKAGE_NOTE_PROGRAM;

constexpr std::uint32_t kNoteTypePackageMetadata = 0xcafe1a7e;
constexpr std::array<char, 4> kNoteOwner{'F', 'D', 'O', '\0'};

// Writes a flat JSON object of string fields into `out`, or only counts its
// characters when `out` is null.
class JsonWriter {
 public:
  constexpr explicit JsonWriter(char* out) : out_(out) {}

  constexpr void Field(std::string_view key, std::string_view value) {
    Put(size_ == 0 ? '{' : ',');
    String(key);
    Put(':');
    String(value);
  }

  // Closes the object; returns its length without the terminating NUL.
  constexpr std::size_t Finish() {
    Put('}');
    const std::size_t length = size_;
    Put('\0');
    return length;
  }

 private:
  constexpr void Put(char c) {
    if (out_ != nullptr) out_[size_] = c;
    ++size_;
  }

  constexpr void String(std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    Put('"');
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        Put('\\');
        Put(c);
      } else if (byte < 0x20) {
        for (const char e : {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xf]}) Put(e);
      } else {
        Put(c);
      }
    }
    Put('"');
  }

  char* out_;
  std::size_t size_ = 0;
};

// The language as four hexadecimal digits of its id: "0x0409" for US English.
constexpr std::array<char, 6> LanguageIdText(unsigned id) {
  constexpr std::string_view kHex = "0123456789abcdef";
  return {'0', 'x', kHex[(id >> 12) & 0xf], kHex[(id >> 8) & 0xf], kHex[(id >> 4) & 0xf], kHex[id & 0xf]};
}
constexpr std::array<char, 6> kLanguageIdText = LanguageIdText(version::kLanguageId);

// "type", "name" and "version" are the format's own keys; the rest carry the
// version record, each key named after its field (fileDescription,
// productName, fileVersion, ...).
constexpr std::size_t WriteMetadata(char* out) {
  JsonWriter json(out);
  json.Field("type", "deb");
  json.Field("name", kProgram.name);
  json.Field("version", kProgram.package_version);
  json.Field("fileDescription", version::kFileDescription);
  json.Field("productName", kProgram.product_name);
  json.Field("fileVersion", kProgram.file_version);
  json.Field("language", version::kLanguage);
  json.Field("languageId", std::string_view(kLanguageIdText.data(), kLanguageIdText.size()));
  return json.Finish();
}

constexpr std::size_t kDescriptionSize = WriteMetadata(nullptr) + 1;  // with the NUL
constexpr std::size_t kPaddedDescriptionSize = (kDescriptionSize + 3) / 4 * 4;

struct PackageNote {
  std::uint32_t owner_size;
  std::uint32_t description_size;
  std::uint32_t type;
  std::array<char, 4> owner;
  std::array<char, kPaddedDescriptionSize> description;  // zero padded to 4 bytes
};
static_assert(sizeof(PackageNote) == 16 + kPaddedDescriptionSize, "an ELF note has no gaps");

constexpr PackageNote MakeNote() {
  PackageNote note{sizeof kNoteOwner, kDescriptionSize, kNoteTypePackageMetadata, kNoteOwner, {}};
  WriteMetadata(note.description.data());
  return note;
}

// Aligned to 4 as the note format requires; left alone, the compiler aligns a
// large object to 32 bytes and readers reject the note.
[[gnu::used, gnu::section(".note.package")]] alignas(4) constexpr PackageNote kPackageNote = MakeNote();

}  // namespace
