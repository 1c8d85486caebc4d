#include "archives/archive_bytes.h"
#include "services/crc16.h"
#include "services/crc32.h"

namespace blurby::test {

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void PutLe16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutLe32(std::string& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

std::uint16_t Crc16(std::string_view data) { return blurby::Crc16(data); }

namespace {

std::uint32_t Size(const std::string& text) { return static_cast<std::uint32_t>(text.size()); }

// Name field of a fixed width, NUL-padded.
void PutFixedName(std::string& out, std::string_view name, std::size_t width) {
  // A longer name is cut, and one that fills the width has no NUL after it. The width of 13 used
  // here holds an 8.3 name and its NUL.
  std::string field(name.substr(0, width));
  field.resize(width, '\0');
  out += field;
}

}  // namespace

// Year since 1980 from bit 9, month from bit 5, day below: 4 July 1993 is 13, 7 and 4, or 0x1AE4.
// Years up to 2107 fit the seven bits.
std::uint16_t DosDate(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Seconds are kept in steps of two, so an odd second is rounded down: 12:30:15 becomes 0x63C7,
// which reads as 12:30:14.
std::uint16_t DosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

// Each header is 29 bytes: the marker 26, the method, then the fields. The date comes before the
// time here, while LZH and ZIP have the time first. A marker with method 0 ends the archive.
std::string ArcArchive(const std::vector<PlainMember>& members) {
  std::string out;
  for (const PlainMember& m : members) {
    out.push_back(26);
    out.push_back(2);  // stored
    PutFixedName(out, m.name, 13);
    PutLe32(out, Size(m.data));
    PutLe16(out, m.date);
    PutLe16(out, m.time);
    PutLe16(out, Crc16(m.data));
    PutLe32(out, Size(m.data));
    out += m.data;
  }
  out.push_back(26);
  out.push_back(0);
  return out;
}

// The older header ends after the checksum, with no second size, and is 25 bytes long. The result
// has no end mark, so it can be joined to other members.
std::string ArcMethod1Member(const PlainMember& m) {
  std::string out;
  out.push_back(26);
  out.push_back(1);
  PutFixedName(out, m.name, 13);
  PutLe32(out, Size(m.data));
  PutLe16(out, m.date);
  PutLe16(out, m.time);
  PutLe16(out, Crc16(m.data));
  out += m.data;
  return out;
}

namespace {

std::string LzhExtension(std::uint8_t type, std::string_view data) {
  std::string ext;
  ext.push_back(static_cast<char>(type));
  ext += data;
  return ext;  // the size of the following extension is appended by the caller
}

// Extensions chained as the LZH format has them: each one is followed by the
// 16-bit size of the next, the last by 0.
std::string ChainExtensions(const std::vector<std::string>& extensions) {
  std::string out;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    out += extensions[i];
    // The 2 counts the size field that follows the extension itself: one with a type byte and 4
    // data bytes has size 7.
    std::uint32_t next = i + 1 < extensions.size() ? Size(extensions[i + 1]) + 2 : 0;
    PutLe16(out, next);
  }
  return out;
}

std::string LzhLevel0(const PlainMember& m) {
  std::string h;
  h += m.method;
  PutLe32(h, Size(m.data));
  PutLe32(h, Size(m.data));
  PutLe16(h, m.time);
  PutLe16(h, m.date);
  h.push_back(0x20);
  h.push_back(0);  // level
  h.push_back(static_cast<char>(m.name.size()));
  h += m.name;
  PutLe16(h, Crc16(m.data));
  std::uint8_t sum = 0;
  for (char c : h) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
  std::string out;
  out.push_back(static_cast<char>(h.size()));
  out.push_back(static_cast<char>(sum));
  return out + h + m.data;
}

// Level 1 with a Unix time extension: the packed size counts it too.
std::string LzhLevel1(const PlainMember& m) {
  std::string time;
  PutLe32(time, m.unixTime);
  std::string ext = ChainExtensions({LzhExtension(0x54, time)});
  std::string h;
  h += m.method;
  PutLe32(h, Size(m.data) + Size(ext));
  PutLe32(h, Size(m.data));
  PutLe16(h, m.time);
  PutLe16(h, m.date);
  h.push_back(0x20);
  h.push_back(1);  // level
  h.push_back(static_cast<char>(m.name.size()));
  h += m.name;
  PutLe16(h, Crc16(m.data));
  h.push_back(m.os);
  PutLe16(h, Size(ext));  // size of the first extension
  std::uint8_t sum = 0;
  for (char c : h) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
  std::string out;
  out.push_back(static_cast<char>(h.size()));
  out.push_back(static_cast<char>(sum));
  return out + h + ext + m.data;
}

// The extensions of levels 2 and 3 after the CRC's: the name, the directory.
std::vector<std::string> LzhNameExtensions(const PlainMember& m) {
  std::vector<std::string> extensions;
  if (m.headerCrc) extensions.push_back(LzhExtension(0x00, std::string(2, '\0')));
  extensions.push_back(LzhExtension(0x01, m.name));
  if (!m.directory.empty()) extensions.push_back(LzhExtension(0x02, m.directory));
  return extensions;
}

// Level 2: the whole header's length first, a Unix time, the name in an
// extension that follows the header-CRC extension.
std::string LzhLevel2(const PlainMember& m) {
  std::string h;
  PutLe16(h, 0);  // total length, set below
  h += m.method;
  PutLe32(h, Size(m.data));
  PutLe32(h, Size(m.data));
  PutLe32(h, m.unixTime);
  h.push_back(0x20);
  h.push_back(2);  // level
  PutLe16(h, Crc16(m.data));
  h.push_back(m.os);
  const std::vector<std::string> extensions = LzhNameExtensions(m);
  PutLe16(h, Size(extensions.front()) + 2);
  const std::size_t crcAt = h.size() + 1;
  h += ChainExtensions(extensions);
  if ((h.size() & 0xFF) == 0) h.push_back(0);  // a low length byte of 0 would read as the end
  h[0] = static_cast<char>(h.size() & 0xFF);
  h[1] = static_cast<char>(h.size() >> 8);
  if (m.headerCrc) {
    std::uint16_t headerCrc = Crc16(h);
    h[crcAt] = static_cast<char>(headerCrc & 0xFF);
    h[crcAt + 1] = static_cast<char>(headerCrc >> 8);
  }
  return h + m.data;
}

// Level 3: the word size 4 in place of a length, every length 4 bytes: the
// whole header's at 24, then each extension's.
std::string LzhLevel3(const PlainMember& m) {
  std::string h;
  PutLe16(h, 4);  // word size
  h += m.method;
  PutLe32(h, Size(m.data));
  PutLe32(h, Size(m.data));
  PutLe32(h, m.unixTime);
  h.push_back(0x20);
  h.push_back(3);  // level
  PutLe16(h, Crc16(m.data));
  h.push_back(m.os);
  PutLe32(h, 0);  // total length, set below
  const std::vector<std::string> extensions = LzhNameExtensions(m);
  PutLe32(h, Size(extensions.front()) + 4);
  const std::size_t crcAt = h.size() + 1;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    h += extensions[i];
    PutLe32(h, i + 1 < extensions.size() ? Size(extensions[i + 1]) + 4 : 0);
  }
  std::string length;
  PutLe32(length, Size(h));
  h.replace(24, 4, length);
  if (m.headerCrc) {
    std::uint16_t headerCrc = Crc16(h);
    h[crcAt] = static_cast<char>(headerCrc & 0xFF);
    h[crcAt + 1] = static_cast<char>(headerCrc >> 8);
  }
  return h + m.data;
}

}  // namespace

void SetLzhChecksum(std::string& bytes, std::size_t at) {
  const std::size_t size = static_cast<unsigned char>(bytes[at]);
  std::uint8_t sum = 0;
  for (std::size_t i = at + 2; i < at + 2 + size && i < bytes.size(); ++i) {
    sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(bytes[i]));
  }
  bytes[at + 1] = static_cast<char>(sum);
}

std::string LzhArchive(const std::vector<PlainMember>& members, int level) {
  std::string out;
  for (const PlainMember& m : members) {
    if (level == 0) out += LzhLevel0(m);
    if (level == 1) out += LzhLevel1(m);
    if (level == 2) out += LzhLevel2(m);
    if (level == 3) out += LzhLevel3(m);
  }
  out.push_back(0);
  return out;
}

namespace {

constexpr std::uint32_t kZooTag = 0xFDC4A7DCu;
constexpr std::size_t kZooHeaderSize = 34;
// Must equal the number of bytes ZooEntry writes, because ZooArchive computes the data offsets
// from it before the entry exists.
constexpr std::size_t kZooEntrySize = 51;

std::string ZooEntry(const PlainMember& m, std::uint32_t next, std::uint32_t dataAt) {
  std::string e;
  PutLe32(e, kZooTag);
  e.push_back(1);  // entry type
  e.push_back(0);  // stored
  PutLe32(e, next);
  PutLe32(e, dataAt);
  PutLe16(e, m.date);
  PutLe16(e, m.time);
  PutLe16(e, Crc16(m.data));
  PutLe32(e, Size(m.data));
  PutLe32(e, Size(m.data));
  e.push_back(1);  // version needed 1.0
  e.push_back(0);
  e.push_back(m.deleted ? 1 : 0);
  e.push_back(0);   // structure
  PutLe32(e, 0);    // comment
  PutLe16(e, 0);    // comment size
  PutFixedName(e, m.name, 13);
  return e;
}

}  // namespace

std::string ZooArchive(const std::vector<PlainMember>& members) {
  std::string out = "ZOO 1.50 Archive.\x1a";
  out.resize(20, '\0');
  PutLe32(out, kZooTag);
  PutLe32(out, static_cast<std::uint32_t>(kZooHeaderSize));
  // The negative of the header size, as a check: the two fields add up to 0.
  PutLe32(out, static_cast<std::uint32_t>(-static_cast<std::int32_t>(kZooHeaderSize)));
  out.push_back(1);  // version 1.4
  out.push_back(4);
  for (const PlainMember& m : members) {
    // Offsets count from the start of the archive: the first entry is at 34, its data at 85, and
    // the next entry follows that data.
    std::uint32_t at = Size(out);
    std::uint32_t dataAt = at + static_cast<std::uint32_t>(kZooEntrySize);
    std::uint32_t next = dataAt + Size(m.data);
    out += ZooEntry(m, next, dataAt);
    out += m.data;
  }
  out += ZooEntry(PlainMember{}, 0, 0);  // the chain's end
  return out;
}

std::string ArjMainHeaderOnly() {
  std::string basic;  // from the first header size to the comment's NUL
  // The length is given because the bytes contain NULs, at which a plain literal would end. The
  // first byte, 0x22, is 34, the size to which the fields are padded below.
  basic += std::string("\x22\x0b\x01\x02\x10\x00\x02\x00", 8);
  PutLe32(basic, 0x6B29D251);  // created
  PutLe32(basic, 0x6B29D251);  // modified: where a member has its packed size
  basic.resize(34, '\0');
  basic += std::string("T.ARJ\0\0", 7);  // name and empty comment
  std::string out = "\x60\xea";
  PutLe16(out, Size(basic));
  out += basic;
  // The checksum covers the basic header only, without the two marker bytes and the size before
  // it.
  PutLe32(out, Crc32(basic));
  PutLe16(out, 0);  // no extended header
  // A marker with header size 0 ends the archive, so it has no members.
  return out + std::string("\x60\xea\x00\x00", 4);
}

namespace {

// One ARJ header: the basic header from its first header size to the
// comment's NUL, its CRC-32 and no extended header.
std::string ArjHeader(std::string_view basic) {
  std::string out = "\x60\xea";
  PutLe16(out, Size(std::string(basic)));
  out += basic;
  PutLe32(out, Crc32(basic));
  PutLe16(out, 0);
  return out;
}

// The fixed part of 30 bytes from the first header size on.
std::string ArjFixedPart(int host, int fileType, std::uint32_t time, std::uint32_t packed,
                         std::uint32_t size, std::uint32_t crc) {
  std::string basic;
  basic.push_back(30);  // first header size
  basic.push_back(11);  // archiver version
  basic.push_back(1);   // version needed
  basic.push_back(static_cast<char>(host));
  basic.push_back(0);  // flags
  basic.push_back(0);  // stored
  basic.push_back(static_cast<char>(fileType));
  basic.push_back(0);
  PutLe32(basic, time);
  PutLe32(basic, packed);
  PutLe32(basic, size);
  PutLe32(basic, crc);
  PutLe16(basic, 0);       // where the name's last part starts
  PutLe16(basic, 0x20);    // attributes
  PutLe16(basic, 0);       // chapters
  return basic;
}

}  // namespace

std::string ArjArchive(const std::vector<PlainMember>& members, int host) {
  const auto timeOf = [host](const PlainMember& m) {
    return host == 2 ? m.unixTime : (static_cast<std::uint32_t>(m.date) << 16) | m.time;
  };
  std::string out = ArjHeader(ArjFixedPart(host, 2, members.empty() ? 0 : timeOf(members.front()), 0, 0, 0) +
                              std::string("T.ARJ\0\0", 7));
  for (const PlainMember& m : members) {
    std::string basic = ArjFixedPart(host, 0, timeOf(m), Size(m.data), Size(m.data), Crc32(m.data));
    basic += m.name;
    basic += std::string("\0\0", 2);  // the name's NUL and an empty comment
    out += ArjHeader(basic) + m.data;
  }
  return out + std::string("\x60\xea\x00\x00", 4);
}

std::string ZipArchive(const std::vector<PlainMember>& members, std::uint16_t madeBy) {
  std::string out;
  std::string central;
  for (const PlainMember& m : members) {
    std::uint32_t at = Size(out);
    std::string common;
    PutLe16(common, 10);  // version needed
    PutLe16(common, 0);   // flags
    PutLe16(common, 0);   // stored
    PutLe16(common, m.time);
    PutLe16(common, m.date);
    PutLe32(common, Crc32(m.data));
    PutLe32(common, Size(m.data));
    PutLe32(common, Size(m.data));
    PutLe16(common, Size(m.name));
    PutLe16(common, 0);  // extra field
    out += "PK\x03\x04";
    out += common;
    out += m.name;
    out += m.data;
    central += "PK\x01\x02";
    PutLe16(central, madeBy);
    central += common;
    PutLe16(central, 0);  // comment
    PutLe16(central, 0);  // disk
    PutLe16(central, 0);  // internal attributes
    PutLe32(central, 0);  // external attributes
    PutLe32(central, at);
    central += m.name;
  }
  std::uint32_t centralAt = Size(out);
  out += central;
  out += "PK\x05\x06";
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, static_cast<std::uint32_t>(members.size()));
  PutLe16(out, static_cast<std::uint32_t>(members.size()));
  PutLe32(out, Size(central));
  PutLe32(out, centralAt);
  PutLe16(out, 0);
  return out;
}

}  // namespace blurby::test
