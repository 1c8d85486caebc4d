#pragma once
// Surveys of many archives on the machine's cores, handed back in the order
// asked: a pool of threads, each with its own readers, works a little ahead
// of the caller, so memory stays flat however many archives there are.
// Child programs are started by the pool's threads, each of which outlives
// the children it starts.
#include <cstddef>
#include <functional>
#include <vector>

#include "batch/archive_survey.h"
#include "batch/area_entries.h"

namespace blurby {

// The threads a run uses: the machine's cores, at most 16.
unsigned SurveyThreads();

// Surveys each entry and calls `take` with each survey in the entries'
// order, on the caller's thread; `waiting` is called on the caller's thread
// every tenth of a second or so while it waits, with how many were taken and
// the name of the next.
void SurveyInOrder(const std::vector<AreaEntry>& entries, unsigned threads, const std::string& scratch,
                   const std::function<void(ArchiveSurvey&&)>& take,
                   const std::function<void(std::size_t done, const std::string& next)>& waiting);

}  // namespace blurby
