/*
 * Builds a stored, uncompressed ZIP in one pass over the members. Each turn appends a local
 * header, name, data and filler to `out` and the matching record to `central`, so a record can
 * give the offset its header got. The collected directory follows the last member, then the
 * optional Zip64 records, then the end record. The prefix goes in front last, which keeps it out
 * of every offset.
 */
#include "archives/zip_bytes.h"

#include "archives/archive_bytes.h"
#include "services/crc32.h"

namespace blurby::test {

namespace {

std::uint32_t Size(const std::string& s) { return static_cast<std::uint32_t>(s.size()); }

}  // namespace

void PutLe64(std::string& out, std::uint64_t value) {
  PutLe32(out, static_cast<std::uint32_t>(value));
  PutLe32(out, static_cast<std::uint32_t>(value >> 32));
}

std::string UnicodePathBlock(const std::string& stored, const std::string& utf8, int version, bool goodCrc) {
  std::string block;
  PutLe16(block, 0x7075);
  // The block's length counts the version byte and the four CRC bytes besides the name.
  PutLe16(block, 5 + Size(utf8));
  block += static_cast<char>(version);
  // Flipping one bit is certain to give a CRC that does not match.
  PutLe32(block, Crc32(stored) ^ (goodCrc ? 0u : 1u));
  return block + utf8;
}

std::string ZipBytes(const std::vector<ZipMember>& members, const ZipShape& shape) {
  std::string out;
  std::string central;
  for (const ZipMember& m : members) {
    const std::uint32_t at = Size(out);
    // These fields stand in the same order in both headers, so they are built once.
    std::string common;
    PutLe16(common, m.flags);
    PutLe16(common, 0);  // stored
    PutLe16(common, m.time);
    PutLe16(common, m.date);
    PutLe32(common, Crc32(m.data));
    out += "PK\x03\x04";
    PutLe16(out, 20);  // version needed
    out += common;
    PutLe32(out, Size(m.data));
    PutLe32(out, Size(m.data));
    PutLe16(out, Size(m.name));
    PutLe16(out, 0);
    out += m.name + m.data + m.after;

    std::string extra;
    if (m.zip64) {
      PutLe16(extra, 1);
      PutLe16(extra, 24);
      // The order is fixed: size, packed size, offset. Only the first can be a false claim; the
      // packed size stays real.
      PutLe64(extra, m.claimedSize != 0 ? m.claimedSize : m.data.size());
      PutLe64(extra, m.data.size());
      PutLe64(extra, at);
    }
    extra += m.centralExtra;
    central += "PK\x01\x02";
    central += static_cast<char>(m.madeByVersion);
    central += static_cast<char>(m.host);
    PutLe16(central, m.zip64 ? 45 : 20);
    central += common;
    PutLe32(central, m.zip64 ? 0xFFFFFFFFu : Size(m.data));
    PutLe32(central, m.zip64 ? 0xFFFFFFFFu : Size(m.data));
    PutLe16(central, Size(m.name));
    PutLe16(central, Size(extra));
    PutLe16(central, 0);  // comment
    PutLe16(central, 0);  // disk
    PutLe16(central, 0);  // internal attributes
    PutLe32(central, 0);  // external attributes
    PutLe32(central, m.zip64 ? 0xFFFFFFFFu : at);
    central += m.name + extra;
  }
  const std::uint32_t centralAt = Size(out);
  out += central;
  const auto count = static_cast<std::uint32_t>(members.size());
  if (shape.zip64End) {
    const std::uint32_t recordAt = Size(out);
    out += "PK\x06\x06";
    // 44 is the 56-byte record without its signature and this field.
    PutLe64(out, 44);
    PutLe16(out, 45);
    PutLe16(out, 45);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe64(out, count);
    PutLe64(out, count);
    PutLe64(out, central.size());
    PutLe64(out, centralAt);
    out += "PK\x06\x07";
    PutLe32(out, 0);
    PutLe64(out, recordAt);
    PutLe32(out, 1);
  }
  out += "PK\x05\x06";
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, shape.zip64End ? 0xFFFF : count);
  PutLe16(out, shape.zip64End ? 0xFFFF : count);
  PutLe32(out, shape.zip64End ? 0xFFFFFFFFu : Size(central));
  PutLe32(out, shape.zip64End ? 0xFFFFFFFFu : centralAt);
  PutLe16(out, Size(shape.comment));
  out += shape.comment;
  return shape.prefix + out;
}

}  // namespace blurby::test
