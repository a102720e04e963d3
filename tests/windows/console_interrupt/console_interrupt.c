/* vnr-console-interrupt: a console that presses Ctrl+C. It runs a program in its own console
 * (the program's standard output piped back to it), passes that output on to its own, and once a
 * line of it starts with TRIGGER sends the console's CTRL_C_EVENT to the program.
 *
 * Wine 8 delivers the event to the processes of one process group only, so the program starts in
 * a group of its own and the event names it. That also starts it with Ctrl+C turned off, as
 * Windows does for a new group, which the program must turn back on to hear it. Windows itself
 * sends a user's Ctrl+C to every process of the console and never to a single group.
 *
 *   vnr-console-interrupt TRIGGER PROGRAM [ARGUMENT ...]
 *
 * Its exit code is the program's, or 125 when the program could not be run, 124 when no line
 * started with TRIGGER. */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

/* The arguments as one command line, each quoted for CommandLineToArgvW. */
static void AppendQuoted(wchar_t* line, size_t size, const wchar_t* argument) {
  size_t at = wcslen(line);
  size_t backslashes = 0;
  if (at != 0 && at + 1 < size) line[at++] = L' ';
  if (at + 1 < size) line[at++] = L'"';
  for (const wchar_t* c = argument; *c != 0 && at + 3 < size; ++c) {
    if (*c == L'\\') {
      ++backslashes;
    } else {
      if (*c == L'"') {
        for (size_t i = 0; i <= backslashes && at + 3 < size; ++i) line[at++] = L'\\';
      }
      backslashes = 0;
    }
    line[at++] = *c;
  }
  for (size_t i = 0; i < backslashes && at + 2 < size; ++i) line[at++] = L'\\';
  if (at + 1 < size) line[at++] = L'"';
  line[at] = 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fputs("usage: vnr-console-interrupt TRIGGER PROGRAM [ARGUMENT ...]\n", stderr);
    return 125;
  }
  char trigger[256];
  if (WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, trigger, sizeof trigger, NULL, NULL) == 0)
    return 125;
  /* A console of its own, whatever was inherited, so that the program has one to attach to and
   * the event goes to this console's processes alone. */
  FreeConsole();
  if (!AllocConsole()) {
    fprintf(stderr, "vnr-console-interrupt: no console (%lu)\n", GetLastError());
    return 125;
  }
  _setmode(_fileno(stdout), _O_BINARY);

  static wchar_t line[32768];
  line[0] = 0;
  for (int i = 2; i < argc; ++i) AppendQuoted(line, sizeof line / sizeof line[0], argv[i]);

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE readEnd = NULL, writeEnd = NULL;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return 125;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION child;
  if (!CreateProcessW(NULL, line, NULL, NULL, TRUE, CREATE_NEW_PROCESS_GROUP, NULL, NULL, &startup,
                      &child)) {
    fprintf(stderr, "vnr-console-interrupt: cannot start the program (%lu)\n", GetLastError());
    return 125;
  }
  CloseHandle(writeEnd);

  char text[4096];
  size_t held = 0;
  int sent = 0;
  DWORD got = 0;
  while (ReadFile(readEnd, text + held, (DWORD)(sizeof text - 1 - held), &got, NULL) && got > 0) {
    fwrite(text + held, 1, got, stdout);
    fflush(stdout);
    held += got;
    text[held] = 0;
    /* Whole lines are looked at, then dropped; a part line waits for the rest of it. */
    char* start = text;
    for (char* end; (end = strchr(start, '\n')) != NULL; start = end + 1) {
      if (!sent && strncmp(start, trigger, strlen(trigger)) == 0) {
        sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, child.dwProcessId) ? 1 : 0;
        if (!sent) fprintf(stderr, "vnr-console-interrupt: no event sent (%lu)\n", GetLastError());
      }
    }
    held = strlen(start);
    memmove(text, start, held);
    if (held == sizeof text - 1) held = 0;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 125;
  GetExitCodeProcess(child.hProcess, &code);
  return sent ? (int)code : 124;
}
