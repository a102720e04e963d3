/*
 * Takes over the context's event sink, turns each JSON line into a record kept in arrival order,
 * and answers queries by filtering that list.
 */
#include "ops/event_recorder.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/events.h"

namespace test {

EventRecorder::EventRecorder(core::OperationContext& context)
    : context_(context), previous_(std::move(context.EventSink)) {
  context_.EventSink = [this](const std::string& line) { Record(line); };
}

// Recorders nested on one context must end in reverse order, or the sink of an ended one is put
// back.
EventRecorder::~EventRecorder() { context_.EventSink = std::move(previous_); }

void EventRecorder::Record(const std::string& line) {
  RecordedEvent event;
  event.line = line;
  event.kind = core::JsonGetString(line, "ev");
  event.text = core::JsonGetString(line, "text");
  event.tone = core::JsonGetString(line, "tone");
  const size_t pct = line.find("\"pct\":");
  // Skips the 6 characters of the key; strtod stops after the number, so "pct":42.5} gives 42.5.
  // Without the key, pct stays -1.
  if (pct != std::string::npos) event.pct = std::strtod(line.c_str() + pct + 6, nullptr);
  events_.push_back(event);
  if (onEvent) onEvent(events_.back());
}

std::vector<std::string> EventRecorder::Texts(const std::string& kind) const {
  std::vector<std::string> texts;
  for (const auto& event : events_)
    if (event.kind == kind) texts.push_back(event.text);
  return texts;
}

std::vector<double> EventRecorder::Progress() const {
  std::vector<double> values;
  for (const auto& event : events_)
    if (event.kind == "progress") values.push_back(event.pct);
  return values;
}

// Matches a log's whole text, not a part of it.
bool EventRecorder::HasLog(const std::string& text) const {
  const auto logs = Texts("log");
  return std::find(logs.begin(), logs.end(), text) != logs.end();
}

}  // namespace test
