/*
 * Runs the list command or a directory walk on fresh objects for each call, so nothing printed or
 * read in one run carries over into the next.
 */
#include "archives/list_run.h"

#include "archives/archive_reader.h"
#include "support/captured_stream.h"

namespace blurby::test {

ListRun RunList(std::string_view archive, NameCharset charset) {
  CapturedStream out;
  CapturedStream err;
  ListRun run;
  run.status = RunListCommand(archive, out.get(), err.get(), charset);
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

ListRun RunList(std::string_view archive) {
  CapturedStream out;
  CapturedStream err;
  ListRun run;
  // No character set is passed, so the names shown can depend on the environment of the test run.
  run.status = RunListCommand(archive, out.get(), err.get());
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

ArchiveListing Listed(std::string_view archive) {
  ArchiveReader reader;
  // The reader ends with this call; a test that needs its Outcome() must walk with one of its own.
  return ListArchiveEntries(reader, archive);
}

}  // namespace blurby::test
