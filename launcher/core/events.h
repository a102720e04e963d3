// Operation events: every long operation reports through the sink of the context it was given, one
// line of JSON per event, with "ev" as its first key.
//
//   {"ev":"status","text":"...","tone":"info"}     the current step
//   {"ev":"log","text":"...","tone":"warn"}        one line of the operation's log
//   {"ev":"progress","pct":42.5}                  overall completion, one decimal
//   {"ev":"done","op":"install","ok":true,"text":"..."}  the last event of every run
//   {"ev":"release"}                              the background release check finished
#pragma once

#include <string>
#include <string_view>

#include "core/operation_context.h"

namespace core {

void EmitStatus(OperationContext& context, std::string_view text, std::string_view tone);
void EmitLog(OperationContext& context, std::string_view text, std::string_view tone);
// The line that EmitLog sends, built without sending it.
std::string LogEventLine(std::string_view text, std::string_view tone);
// Sends only when pct * 10, truncated, differs from the last value sent.
void EmitProgress(OperationContext& context, double pct);
// Returns ok, so that an operation can end with: return EmitDone("install", ok, text);
bool EmitDone(OperationContext& context, std::string_view op, bool ok, std::string_view text);
// Makes the next EmitProgress send whatever its value.
void ResetProgress(OperationContext& context);

std::string JsonEscape(std::string_view text);

// Text from outside the program (a file name, a path, a release's tag, name or address) made
// safe for one output line, in an event, on the console or on standard output: every control
// character is written as a visible escape, so that such a text can neither end a line nor steer
// a terminal, nor show itself in another order than its own. Tab, line feed and carriage return
// become \t, \n and \r; any other byte below 0x20, DEL, and each byte that is not part of
// well-formed UTF-8 (a raw 0x9B is an 8-bit CSI to some terminals) become \x and two hexadecimal
// digits; the C1 characters U+0080 to U+009F, the line and paragraph separators U+2028 and U+2029
// and the bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069)
// become \u and four. Everything else, backslashes included, stays as it is.
std::string EscapeControls(std::string_view text);
// True when the text holds a character that EscapeControls escapes. Bytes that are not UTF-8 are
// no characters: they are escaped on output, but a name that holds one (which a reader shows as
// U+FFFD) is no reason to refuse it.
bool HasControlCharacters(std::string_view text);
// A path or a name from outside as an output line may carry it: UTF-8, control characters escaped
// (EscapeControls). Every path that goes into an event's text goes through here.
std::string PathForDisplay(std::wstring_view path);
// The decoded string value of the first "key" at or after byte offset from; empty when the key is
// missing or its value is not a string.
std::string JsonGetString(std::string_view json, std::string_view key, size_t from = 0);

// "--install", "--verify" and "--update" with "--data": "== status", bare log lines, "DONE text".
void ConsoleSink(const std::string& line);
// "--prepare": "progress <fraction> <status>" lines for a parent process, then the done text.
// Each sink made here remembers the last status and fraction of its own run.
EventSinkFn PrepareSink();

}  // namespace core
