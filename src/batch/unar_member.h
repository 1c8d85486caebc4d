#pragma once
// A member of a PAK or ZOO archive written out by unar ("unar -o - -i
// ARCHIVE N"), with lsar ("lsar -ja ARCHIVE") to find the member's index N:
// neither libarchive nor nomarch reads every PAK, and nothing else here
// unpacks a ZOO.
//
// Both programs run as every child of this program runs (platform/
// child_stream.h): no shell, their own session without a terminal, standard
// input on the null device, so they never wait for an answer; they start in
// a private directory of this run (platform/private_dir.h), and unar is
// stopped once the member passes the limit. unar ends with status 0 whether
// or not it wrote the member, so the bytes count only when there are exactly
// as many as the directory says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/library_archive.h"

namespace blurby {

struct UnarMember {
  std::string archive;      // a path to the archive
  std::size_t ordinal = 0;  // its place among the members the directory reader lists, from 0
  std::uint64_t size = 0;   // its original size, as the directory says
};

// The member's bytes, at most `limit` of them. NoProgram when unar or lsar
// is not installed (`problem` says which), Unreadable when it cannot be run,
// Damaged when it fails or gives other than `size` bytes.
// `scratch`: a private directory of the run in which the programs get a
// directory of their own, removed before this returns; empty: a private
// directory is made for them.
MemberBytes ReadWithUnar(const UnarMember& member, std::size_t limit, const std::string& scratch = {});

// The index unar and lsar give the `ordinal`th entry that is not a deleted
// one (a ZOO keeps deleted entries, which lsar lists and the directory reader
// does not), from lsar's JSON listing; -1 when there is no such entry.
long UnarIndexOf(std::string_view lsarJson, std::size_t ordinal);

}  // namespace blurby
