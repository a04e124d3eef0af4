/*
 * Lets a test see which messages reach a window and run the queue at a moment of its choosing. The
 * recorder procedure appends to one list shared by the whole program, and runQueuedMessages
 * dispatches what is waiting without blocking.
 */
#include "support/seam_windows.h"

#include "platform/gdi.h"

std::vector<RecordedMessage>& recordedMessages() {
    // Nothing here empties the list; a test that counts messages clears it through the returned
    // reference.
    static std::vector<RecordedMessage> list;
    return list;
}

namespace {
LRESULT recorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_KEYDOWN:
    case WM_CHAR:
    // Recorded messages end here with 0 and do not reach DefWindowProc.
    case WM_LBUTTONDOWN: recordedMessages().push_back({hwnd, message, wParam, lParam}); return 0;
    default:
        if (message >= WM_USER) {
            recordedMessages().push_back({hwnd, message, wParam, lParam});
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
} // namespace

void registerRecorderClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc{};
    wc.lpfnWndProc = recorderProc;
    wc.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "TestRecorder";
    RegisterClass(&wc);
}

HWND createRecorderWindow(const char* title) {
    registerRecorderClass();
    return CreateWindow("TestRecorder", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10,
                        10, 400, 300, nullptr, nullptr, nullptr, nullptr);
}

int runQueuedMessages() {
    int n = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // The quit message is posted again for the loop outside; without the break this loop
            // would fetch it again and again.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}
