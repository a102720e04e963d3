/*
 * While a recorder lives, it replaces the process's event sink: each line is parsed, stored, then
 * handed to the test's callback. The sink is a static function, so it finds its recorder through a
 * file-level pointer. Recorders must not overlap, since they share that pointer and the saved
 * sink.
 */
#include "ops/event_recorder.h"

#include <algorithm>
#include <cstdlib>

#include "core/events.h"

namespace test {
namespace {

EventRecorder* current = nullptr;
core::EventSinkFn previous = nullptr;

}  // namespace

EventRecorder::EventRecorder() {
  previous = core::EventSink;
  current = this;
  core::EventSink = &EventRecorder::Sink;
}

EventRecorder::~EventRecorder() {
  core::EventSink = previous;
  current = nullptr;
}

void EventRecorder::Sink(const std::string& line) {
  if (current == nullptr) return;
  RecordedEvent event;
  event.line = line;
  event.kind = core::JsonGetString(line, "ev");
  event.text = core::JsonGetString(line, "text");
  event.tone = core::JsonGetString(line, "tone");
  const size_t pct = line.find("\"pct\":");
  // Skips the six characters of the quoted key and colon; strtod stops after the number. Without
  // the key, pct stays -1.
  if (pct != std::string::npos) event.pct = std::strtod(line.c_str() + pct + 6, nullptr);
  current->events_.push_back(event);
  // The reference points into events_, so it holds only until another event is recorded.
  if (current->onEvent) current->onEvent(current->events_.back());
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
