/*
 * Reads one member's bytes through unar or libarchive, whichever handles the format, and
 * translates the reader's end into a MemberFailure. ReadForeignMember first refuses what the
 * listing already shows to be unreadable, then calls the reader, then applies the size limit to
 * what came back. The member's index must come from a listing of the same archive, since that is
 * how the readers find it.
 */
#include "batch/foreign_member.h"

#include "batch/library_archive.h"
#include "batch/unar_member.h"

namespace blurby {

namespace {

MemberFailure FailureOf(MemberReadEnd end) {
  switch (end) {
    case MemberReadEnd::Read: return MemberFailure::None;
    case MemberReadEnd::TooLarge: return MemberFailure::TooLarge;
    case MemberReadEnd::Encrypted: return MemberFailure::Encrypted;
    case MemberReadEnd::NotRegular: return MemberFailure::NotRegular;
    case MemberReadEnd::Damaged: return MemberFailure::Damaged;
    case MemberReadEnd::Unsupported: return MemberFailure::NotSupported;
    case MemberReadEnd::NotFound: return MemberFailure::NotFound;
    case MemberReadEnd::Unreadable: return MemberFailure::CannotOpen;
    case MemberReadEnd::NoProgram: return MemberFailure::NoReader;
  }
  return MemberFailure::Damaged;
}

}  // namespace

MemberRead ReadForeignMember(const std::string& path, BatchFormat format, const ListedMember& member,
                             std::size_t limit, const std::string& scratch) {
  MemberRead read;
  // Kind and encryption are known from the listing, so these refusals come before the archive is
  // opened or a program is started.
  if (member.kind != MemberKind::File) {
    read.failure = MemberFailure::NotRegular;
    read.detail = member.kind == MemberKind::Directory ? "the member is a folder" : "the member is not a regular file";
    return read;
  }
  if (member.encrypted) {
    read.failure = MemberFailure::Encrypted;
    read.detail = "the member is encrypted";
    return read;
  }
  MemberBytes bytes;
  switch (format) {
    case BatchFormat::Pak:
    case BatchFormat::Zoo: {
      // One more than the limit, so that a member over it is known as such.
      bytes = ReadWithUnar({path, member.index, member.size}, limit + 1, scratch);
      break;
    }
    case BatchFormat::SevenZip:
    case BatchFormat::Rar:
    case BatchFormat::Tar:
    case BatchFormat::Cpio:
    case BatchFormat::Iso:
    case BatchFormat::Cabinet:
      // With a limit of 100 the reader may return 101 bytes: a member of exactly 100 passes, and
      // one of 101 ends as Read but is turned into TooLarge below.
      bytes = ReadWithLibrary(path, member.index, limit + 1);
      break;
    default:
      read.failure = MemberFailure::NotSupported;
      read.detail = "members of this format are not read here";
      return read;
  }
  read.bytes = std::move(bytes.bytes);
  read.failure = FailureOf(bytes.end);
  read.detail = bytes.problem;
  // Read up to one past the limit: that many bytes is a member too large.
  if (read.failure == MemberFailure::None && read.bytes.size() > limit) {
    read.failure = MemberFailure::TooLarge;
    read.detail = "the member is larger than " + std::to_string(limit) + " bytes";
  } else if (read.failure == MemberFailure::TooLarge && read.bytes.size() > limit + 1) {
    // ReadWithLibrary stops at this bound by itself; cutting here holds it for either reader.
    read.bytes.resize(limit + 1);
  }
  return read;
}

}  // namespace blurby
