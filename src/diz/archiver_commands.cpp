#include "diz/archiver_commands.h"

namespace blurby {

ArchiverKind ArchiverFor(std::string_view defaultExt) {
  return defaultExt == ".ARJ" ? ArchiverKind::Arj : ArchiverKind::Zip;
}
ArchiverCommand InsertCommand(ArchiverKind archiver, std::string archive) {
  return {ArchiverOperation::Insert, archiver, std::move(archive), std::string(kDescriptionFile)};
}
ArchiverCommand ExtractCommand(ArchiverKind archiver, std::string archive, std::string member) {
  return {ArchiverOperation::Extract, archiver, std::move(archive), std::move(member)};
}
ArchiverCommand DeleteCommand(ArchiverKind archiver, std::string archive) {
  return {ArchiverOperation::Delete, archiver, std::move(archive), std::string(kDescriptionFile)};
}
std::string CommandLineText(const ArchiverCommand&) { return {}; }
CommandOutcome RunCommand(const ArchiverCommand&) { return {}; }
std::string FailureText(const ArchiverCommand&, const CommandOutcome&) { return {}; }
bool InsertIntoArchive(const std::string&) { return false; }
bool ExtractFromArchive(const std::string&, const std::string&) { return false; }
bool DeleteFromArchive(const std::string&) { return false; }

}  // namespace blurby
