#pragma once
// The archive directory reader: an object its caller makes, owns and ends.
// It opens one archive at a time and walks it member header by member header
// with a find-first / find-next search over member names, and says how and
// where each walk ended. It draws nothing and shares nothing: readers in
// different threads, each on its own archive, run at once.
//
// Status values: 0 a matching member was found; 9999 unknown type, a first
// header of the wrong kind, or the end of the directory; -1 nothing open, or a
// read past the end of the file; any other positive value is the operating
// system's error code from opening or reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archives/archive_type.h"
#include "archives/header_rules.h"
#include "archives/header_window.h"
#include "archives/zip_directory.h"
#include "platform/read_only_file.h"

namespace blurby {

inline constexpr int kStatusFound = 0;
inline constexpr int kStatusNoMember = 9999;
inline constexpr int kStatusNothingRead = -1;

inline constexpr int kPatternWidth = 12;

// What a reader holds of its archive: the type, the search pattern (padded or
// cut to 12 characters) and the current member's header.
struct ArchiveState {
  ArchiveType type = ArchiveType::None;
  std::string pattern = std::string(kPatternWidth, ' ');
  HeaderWindow header;  // the current member's header
};

// Where and why the last walk ended, once a find gave a nonzero status.
enum class WalkEnd {
  Walking,          // the last find found a member
  EndOfDirectory,   // the format's own end: every member was read
  Damaged,          // a header that is none, or cut by the end of the file
  Unreadable,       // unknown type, cannot be opened, or no archive of its type
};
struct WalkStop {
  WalkEnd end = WalkEnd::Walking;
  std::int64_t offset = 0;  // Damaged: where the header that stopped the walk lies
};

// Why exactly a walk ended, finer than WalkEnd.
enum class WalkReason {
  Walking,         // not ended: the last find found a member
  EndOfDirectory,  // the format's own end of the directory
  CutHeader,       // the file ends before or inside the header at `offset`
  BadCheck,        // the bytes at `offset` fail the format's header check
  BadOffset,       // a header leads nowhere: not forward, or out of any file's reach
  UnknownType,     // the name's ending is no archive type
  CannotOpen,      // opening failed (`error` has the code)
  ReadError,       // a read failed (`error` has the code)
};

// The typed end of a walk: how many members it found, where and why it ended.
struct WalkOutcome {
  WalkEnd end = WalkEnd::Walking;
  WalkReason reason = WalkReason::Walking;
  std::uint64_t members = 0;  // members found (matching the pattern) since the find-first
  std::int64_t offset = 0;    // 0-based offset of the header where the walk ended
  int error = 0;              // CannotOpen, ReadError: the system's code
};

class ArchiveReader {
 public:
  ArchiveReader() = default;
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;
  ArchiveReader(ArchiveReader&&) = default;
  ArchiveReader& operator=(ArchiveReader&&) = default;

  // Opens the archive and finds its first member whose name matches `pattern`;
  // returns the status. A name without any "." gets the first of .ZIP, .LZH,
  // .ARC, .PAK, .ZOO, .ARJ that exists. On a nonzero status nothing stays open.
  int FindFirst(std::string_view archiveName, std::string_view pattern);
  // The same for the file at `path` exactly, read as an archive of `type`
  // whatever its name (one known by its first bytes).
  int FindFirstAs(ArchiveType type, std::string_view path, std::string_view pattern);
  // Steps to the next matching member; does nothing unless `status` is 0.
  void FindNext(int& status);
  // Closes the archive. The reader keeps describing its last member.
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Sets the state as a find would leave it (the pattern padded or cut to
  // 12 characters), without touching any file.
  void SetState(const ArchiveState& state);
  // A ZIP member listed from the central directory has its local header read
  // here, the first time it is asked for.
  const ArchiveState& State() const;

  WalkStop Stop() const { return WalkStop{outcome_.end, outcome_.offset}; }
  const WalkOutcome& Outcome() const { return outcome_; }

  // The current member; none of these touches the file.
  const MemberName& Name() const { return name_; }
  MemberDate Date() const;
  MemberSizes Sizes() const;
  // The CRC-32 of the member's data (ZIP, ARJ; see MemberCrcOf).
  std::uint32_t Crc() const;
  // 0-based offset of the member's header, and of the header after it.
  std::int64_t HeaderOffset() const { return current_; }
  std::int64_t NextHeaderOffset();
  // The host system's byte, for headers that carry one (ARJ).
  std::optional<std::uint8_t> Host() const;
  // The header's flag bits (ZIP's general purpose flags); 0 for the others.
  std::uint16_t Flags() const;

 private:
  struct Read {
    int status = 0;
    int bytesRead = 0;
  };
  struct ByteRead {
    int bytesRead = 0;
    int errorCode = 0;  // 0 filled, -1 fewer bytes came, > 0 the system's code
  };

  ByteRead ReadBytesAt(std::int64_t offset, std::string& buffer) const;
  ByteRead ReadInto(std::int64_t offset, int count, bool close, std::string& buffer,
                     std::string_view& bytes);
  ByteRead ReadAt(std::int64_t offset, int count, bool close, std::string& buffer,
                   std::string_view& bytes);
  Read ReadWindowAt(ArchiveType type, std::int64_t offset, HeaderWindow& window, bool close = false);
  void TakeLayout(std::int64_t offset);
  bool TakeAsCurrent(std::int64_t offset);
  bool CurrentMemberMatches(std::string_view pattern) const;
  const ZipDirectory& LoadedZipDirectory();
  void TakeDirectorySizes(std::int64_t offset);
  std::int64_t NextOffset(std::int64_t current);
  void StopAt(WalkEnd end, WalkReason reason, std::int64_t offset, int error = 0);
  bool StartFromZipDirectory();
  void TakeZipRecord();
  void LoadPendingHeader() const;
  int FindFirstInZipDirectory();
  void FindNextInZipDirectory(int& status);

  platform::ReadOnlyFile file_;
  // Mutable for the one header State() reads when asked (headerPending_).
  mutable ArchiveState archive_;
  mutable bool headerPending_ = false;
  std::int64_t current_ = 0;  // the current member's header
  WalkOutcome outcome_;
  std::string readBuffer_;  // kept between reads: one allocation per run
  std::string restBuffer_;  // the rest of a header longer than the first read
  // The archive's pattern without the padding, as the search matches it.
  std::string trimmedPattern_;
  // The current member's name, taken from the header once per member.
  MemberName name_;
  // The current header's length, sizes and next offset, worked out once per
  // member; `next` holds for a header at layoutAt_ only.
  HeaderLayout layout_;
  std::int64_t layoutAt_ = 0;
  bool layoutKnown_ = false;
  // Where the next header is read before it becomes the current one: two
  // windows that trade places keep their storage for the whole walk.
  HeaderWindow spare_;
  // ZIP: the central directory, read at most once per walk and only when a
  // member's local header lacks its sizes or the members start further in.
  std::optional<ZipDirectory> zipDirectory_;
  // The current member's sizes and CRC from its central directory record.
  std::optional<MemberSizes> directorySizes_;
  std::uint32_t directoryCrc_ = 0;
  // ZIP with a sound central directory: the members are its records, in its
  // order, read in one pass as the walk goes (the local headers are not).
  bool fromDirectory_ = false;
  ZipDirectoryPlace zipPlace_;
  ZipDirectoryCursor zipCursor_;
  // The current member's record; its names are taken into name_ as it is
  // read (the views do not last).
  ZipRecordView zipRecord_;
  ZipRecordView zipSpare_;  // the next record, as NextHeaderOffset looks ahead
  ZipRecordRead zipFirstRead_ = ZipRecordRead::End;
  // The last Unix time Date() turned into a local day, and that day.
  struct Moment {
    std::uint32_t seconds = 0;
    MemberDate date;
  };
  mutable std::optional<Moment> lastMoment_;
  // A run of the file read at once, for headers that stand close together.
  std::string run_;
  std::int64_t runStart_ = -1;  // -1: none
};

}  // namespace blurby
