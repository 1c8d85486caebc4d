/*
 * Describes an archiver run as data and derives its DOS form. The factories fill an
 * ArchiverCommand; DosProgram and DosArguments work out program and arguments from it, and
 * CommandLineText joins those same two results, so the text cannot differ from the argument list.
 */
#include "diz/archiver_commands.h"

namespace blurby {

namespace {

std::vector<std::string> DosOptions(const ArchiverCommand& command) {
  const bool arj = command.archiver == ArchiverKind::Arj;
  switch (command.operation) {
    case ArchiverOperation::Insert: return arj ? std::vector<std::string>{"a"} : std::vector<std::string>{"-U"};
    case ArchiverOperation::Extract: return arj ? std::vector<std::string>{"e", "-i"} : std::vector<std::string>{"-e"};
    case ArchiverOperation::Delete: return arj ? std::vector<std::string>{"d", "-i"} : std::vector<std::string>{"-d"};
  }
  // Reached only by a value outside the enumeration, as each case above returns.
  return {};
}

}  // namespace

std::string DosProgram(const ArchiverCommand& command) {
  if (command.archiver == ArchiverKind::Arj) return "ARJ";
  // ZIP work is split over two programs, so the operation decides here; ARJ does all three itself.
  return command.operation == ArchiverOperation::Extract ? "PKUNZIP" : "PKZIP";
}

std::vector<std::string> DosArguments(const ArchiverCommand& command) {
  std::vector<std::string> args = DosOptions(command);
  args.push_back(command.archive);
  args.push_back(command.fileName);
  return args;
}

ArchiverKind ArchiverFor(std::string_view defaultExt) {
  // The match is exact: ".arj" in small letters gives Zip.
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

std::string CommandLineText(const ArchiverCommand& command) {
  std::string line = DosProgram(command);
  for (const std::string& argument : DosArguments(command)) line += " " + argument;
  return line + " > NUL";
}

std::string ExtractedFileName(std::string_view member) {
  // Either slash counts, and the last one wins: "docs/FILE_ID.DIZ" is cut at 4 and gives
  // "FILE_ID.DIZ". A member ending in a slash gives an empty name.
  const std::size_t cut = member.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? member : member.substr(cut + 1));
}

}  // namespace blurby
