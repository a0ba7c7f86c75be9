/*
 * Keeps posted reports in one queue in posting order; TakeReports swaps in an empty queue, so each
 * report is handed out once.
 */
#include "platform/report.h"

#include <utility>

namespace platform {

namespace {
std::vector<TReport> queued;
}

void PostReport(TReportKind kind, std::string caption, std::string text) {
  queued.push_back({kind, std::move(caption), std::move(text)});
}

std::vector<TReport> TakeReports() { return std::exchange(queued, {}); }

bool HasReports() { return !queued.empty(); }

}  // namespace platform
