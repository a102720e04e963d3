/* vnr-window-messages: the launcher's window as Windows keeps it, and the messages a user's
 * actions send it, from another program of the same desktop. For the tests under Wine.
 *
 *   vnr-window-messages rect                 prints "X Y WIDTH HEIGHT CLIENT_WIDTH CLIENT_HEIGHT
 *                                            maximised|restored"
 *   vnr-window-messages size WIDTH HEIGHT    asks for that size (SetWindowPos), then as rect
 *   vnr-window-messages caption-double-click the header's double-click: WM_NCLBUTTONDBLCLK on
 *                                            HTCAPTION, then as rect once the window has taken it
 *
 * Exit code 0, or 1 when there is no launcher window. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static int PrintRect(HWND window) {
  RECT outer, client;
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return 1;
  printf("%ld %ld %ld %ld %ld %ld %s\n", outer.left, outer.top, outer.right - outer.left,
         outer.bottom - outer.top, client.right, client.bottom,
         IsZoomed(window) ? "maximised" : "restored");
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  HWND window = FindWindowW(L"VantrelPortdeck", NULL);
  if (window == NULL || argc < 2) return 1;
  if (wcscmp(argv[1], L"size") == 0 && argc == 4) {
    SetWindowPos(window, NULL, 0, 0, _wtoi(argv[2]), _wtoi(argv[3]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (wcscmp(argv[1], L"caption-double-click") == 0) {
    RECT outer;
    GetWindowRect(window, &outer);
    const LPARAM point = MAKELPARAM(outer.left + 340, outer.top + 20);
    /* Sent, not posted: it returns once the window has handled the maximise or restore. */
    SendMessageW(window, WM_NCLBUTTONDBLCLK, HTCAPTION, point);
  } else if (wcscmp(argv[1], L"rect") != 0) {
    return 1;
  }
  return PrintRect(window);
}
