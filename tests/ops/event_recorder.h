// Collects the operation events an operation emits in this process, and lets a test act on one
// of them while the operation runs (for example to ask for a cancel at a given step).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/operation_context.h"

namespace test {

struct RecordedEvent {
  std::string line;
  std::string kind;  // "status", "log", "progress", "done"
  std::string text;  // status, log and done
  std::string tone;
  double pct = -1;   // progress
};

class EventRecorder {
 public:
  // Becomes the event sink of context until destroyed.
  explicit EventRecorder(core::OperationContext& context);
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  // Called for every event as it arrives, after it was recorded.
  std::function<void(const RecordedEvent&)> onEvent;

  const std::vector<RecordedEvent>& events() const { return events_; }
  std::vector<std::string> Texts(const std::string& kind) const;
  std::vector<double> Progress() const;
  bool HasLog(const std::string& text) const;

 private:
  void Record(const std::string& line);
  core::OperationContext& context_;
  core::EventSinkFn previous_;
  std::vector<RecordedEvent> events_;
};

}  // namespace test
