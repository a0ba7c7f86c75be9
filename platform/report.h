// Messages from the core to the user. The world and the models never show a box themselves: they
// post a report, and whoever ran them (a window, after its world step or frame; a test) takes the
// queued reports and shows them, so no message loop runs inside a step.
#pragma once
#include <string>
#include <vector>

namespace platform {

enum class TReportKind { Error, Information };

struct TReport {
  TReportKind Kind;
  std::string Caption;  // cp1251
  std::string Text;     // cp1251
};

void PostReport(TReportKind kind, std::string caption, std::string text);
inline void PostError(std::string text) { PostReport(TReportKind::Error, "Error", std::move(text)); }
// Removes and returns every report posted so far, oldest first.
std::vector<TReport> TakeReports();
bool HasReports();

}  // namespace platform
