#include "batch/rar_bytes.h"

#include "archives/archive_bytes.h"
#include "services/crc32.h"

namespace blurby::test {

namespace {

// ---- RAR 4 -----------------------------------------------------------------
constexpr char kRar4Marker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kRar4MainHead = 0x73;
constexpr std::uint8_t kRar4FileHead = 0x74;
constexpr std::uint8_t kRar4EndHead = 0x7B;
constexpr std::uint16_t kRar4LongBlock = 0x8000;  // ADD_SIZE (the packed size) follows
constexpr std::uint16_t kRar4Encrypted = 0x0004;
constexpr std::uint8_t kRar4HostUnix = 3;
constexpr std::uint8_t kRar4Version = 20;
constexpr std::uint8_t kRar4Stored = 0x30;

// A block: HEAD_CRC (the low 16 bits of the CRC-32 of everything after it
// in the header), then the header from HEAD_TYPE on.
std::string Rar4Block(const std::string& fromType) {
  std::string block;
  PutLe16(block, Crc32(fromType) & 0xFFFF);
  return block + fromType;
}

// HEAD_TYPE, HEAD_FLAGS, HEAD_SIZE (7 more than `rest`), then `rest`.
std::string Rar4Header(std::uint8_t type, std::uint16_t flags, const std::string& rest) {
  std::string header(1, static_cast<char>(type));
  PutLe16(header, flags);
  PutLe16(header, static_cast<std::uint32_t>(7 + rest.size()));
  return header + rest;
}

// ---- RAR 5 -----------------------------------------------------------------
constexpr char kRar5Signature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
constexpr std::uint64_t kRar5Main = 1;
constexpr std::uint64_t kRar5File = 2;
constexpr std::uint64_t kRar5End = 5;
constexpr std::uint64_t kRar5HasData = 0x0002;      // header flag: a data area follows
constexpr std::uint64_t kRar5HasTime = 0x0002;      // file flag: mtime (uint32)
constexpr std::uint64_t kRar5HasCrc = 0x0004;       // file flag: data CRC32 (uint32)
constexpr std::uint64_t kRar5HostUnix = 1;
constexpr std::uint64_t kRar5StoredMethod = 0;      // compression information: version 0, method 0

void PutVint(std::string& out, std::uint64_t value) {
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out += static_cast<char>(byte);
  } while (value != 0);
}

// CRC32 of (header size, header data), then both.
std::string Rar5Header(const std::string& data) {
  std::string sized;
  PutVint(sized, data.size());
  sized += data;
  std::string header;
  PutLe32(header, Crc32(sized));
  return header + sized;
}

}  // namespace

std::string Rar4Archive(const std::vector<RarMember>& members) {
  std::string out(kRar4Marker, sizeof kRar4Marker);
  out += Rar4Block(Rar4Header(kRar4MainHead, 0, std::string(6, '\0')));  // RESERVED1 (2), RESERVED2 (4)
  for (const RarMember& member : members) {
    std::string name = member.name;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    std::string rest;
    PutLe32(rest, static_cast<std::uint32_t>(member.data.size()));  // PACK_SIZE
    PutLe32(rest, static_cast<std::uint32_t>(member.data.size()));  // UNP_SIZE
    rest += static_cast<char>(kRar4HostUnix);
    PutLe32(rest, Crc32(member.data));  // FILE_CRC
    PutLe16(rest, member.dosTime);      // FTIME: time, then date
    PutLe16(rest, member.dosDate);
    rest += static_cast<char>(kRar4Version);
    rest += static_cast<char>(kRar4Stored);
    PutLe16(rest, static_cast<std::uint32_t>(name.size()));
    PutLe32(rest, 0100644u);  // ATTR: a Unix mode
    rest += name;
    const std::uint16_t flags = kRar4LongBlock | (member.encryptedFlag ? kRar4Encrypted : 0);
    out += Rar4Block(Rar4Header(kRar4FileHead, flags, rest));
    out += member.data;
  }
  out += Rar4Block(Rar4Header(kRar4EndHead, 0x4000, ""));
  return out;
}

std::string Rar5Archive(const std::vector<RarMember>& members) {
  std::string out(kRar5Signature, sizeof kRar5Signature);
  std::string main;
  PutVint(main, kRar5Main);
  PutVint(main, 0);  // header flags
  PutVint(main, 0);  // archive flags
  out += Rar5Header(main);
  for (const RarMember& member : members) {
    std::string file;
    PutVint(file, kRar5File);
    PutVint(file, kRar5HasData);
    PutVint(file, member.data.size());  // data size
    PutVint(file, kRar5HasTime | kRar5HasCrc);
    PutVint(file, member.data.size());  // unpacked size
    PutVint(file, 0100644);             // attributes: a Unix mode (a regular file)
    PutLe32(file, member.unixTime);
    PutLe32(file, Crc32(member.data));
    PutVint(file, kRar5StoredMethod);
    PutVint(file, kRar5HostUnix);
    PutVint(file, member.name.size());
    file += member.name;
    out += Rar5Header(file);
    out += member.data;
  }
  std::string end;
  PutVint(end, kRar5End);
  PutVint(end, 0);  // header flags
  PutVint(end, 0);  // end of archive flags: the last volume
  out += Rar5Header(end);
  return out;
}

}  // namespace blurby::test
