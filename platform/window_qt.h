// Inside the platform only: the window object behind an HWND and the Qt widgets that show it.
#pragma once

#include "platform/window.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QPainter;
class QMenuBar;

// What kind of widget shows the window.
enum class WindowKind { Plain, Button, Edit, Static, ListBox, Desktop, Foreign };

struct ListBoxStore;
struct MENUDEF;

struct WindowObject {
    std::string className;
    WNDPROC_T proc = nullptr;
    DLGPROC_T dlgProc = nullptr; // dialogs only
    WindowKind kind = WindowKind::Plain;
    DWORD style = 0;
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // pop-up and overlapped windows
    int id = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::string text;
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    std::vector<HWND> children; // creation order, which is also the Tab order of a dialog
    bool closeEnabled = true;
    bool redraw = true;
    bool destroying = false;
    WORD serial = 0; // small number that stands for the window in a notification's low word

    // The top-level widget (frame) and the client widget (painting, children). A child window
    // has one widget for both.
    QPointer<QWidget> frame;
    QPointer<QWidget> client;
    QMenuBar* menuBar = nullptr;

    // Dialogs.
    bool isDialog = false;
    bool dialogEnded = false;
    int dialogResult = 0;
    int baseUnitX = 0, baseUnitY = 0; // dialog base units in pixels
    int defaultId = 0;

    // Painting: the painter of the paint event being handled.
    QPainter* painter = nullptr;
    std::vector<HDC> openPaintDCs;

    ListBoxStore* listbox = nullptr;
};

// ---- window.cpp ----
bool isLiveWindow(HWND hwnd);
// Also true while the window is being destroyed (its WM_DESTROY, its children's).
bool windowNotReleased(HWND hwnd);
HWND windowForWidget(const QWidget* widget); // the widget or its nearest ancestor that is ours
void registerWidget(QWidget* widget, HWND hwnd);
void unregisterWidget(QWidget* widget);
// The built-in control classes (BUTTON, EDIT, STATIC, LISTBOX), registered on first use.
void registerControlClasses();
// The client widget that children are placed in, for a parent window.
QWidget* clientWidget(HWND hwnd);
WindowObject* desktopWindow();
// Qt moved the focus by itself (a click): the tracked focus follows.
void noteQtFocus(HWND hwnd);
// Re-applies the title bar hints of a top-level window (after its Close item changed).
void refreshFrameFlags(HWND hwnd);

// ---- messages_queue.cpp ----
// Pumps Qt once; waits for something to happen when wait is set.
void pumpQt(bool wait);
bool queueEmpty();
// Runs queued messages (translated and dispatched) until done() holds or the program quits.
void runModalLoop(const std::function<bool()>& done);
// Key messages carry the character that TranslateMessage makes and the modifiers.
LPARAM makeKeyLParam(unsigned character, unsigned modifiers, bool alt);
unsigned keyCharacter(LPARAM lParam);
unsigned keyModifiers(LPARAM lParam); // Qt::KeyboardModifiers bits
DWORD messageTime();

// ---- qtevents.cpp ----
// The widget classes whose Qt events become messages.
QWidget* createFrameWidget(HWND hwnd);
QWidget* createClientWidget(HWND hwnd, QWidget* parent);
void installEventConversion(); // once, on the application
// Posts a control notification to the control's parent: WM_COMMAND with the id in wParam and
// the code in the high word of lParam.
void notifyParent(HWND control, int code);
void connectControlSignals(HWND control);
// A menu action of hwnd that posts WM_COMMAND id when triggered.
void connectMenuAction(QAction* action, HWND hwnd, UINT id);
// Delivers a key message to the Qt widget of a control, as a key event Qt handles itself.
void deliverKeyToWidget(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int virtualKeyFromQt(int qtKey);
int qtKeyFromVirtualKey(int vk);
// Foreign widgets (message boxes, file dialogs, menus): their keys go to the message-filter
// hook with code while they are open.
void pushForeignModal(QWidget* widget, int hookCode);
void popForeignModal(QWidget* widget);
// Runs widget modally over owner (disabled meanwhile) until done(); keys go to the hook.
void runForeignModal(QWidget* widget, HWND owner, int hookCode, const std::function<bool()>& done);

// ---- controls.cpp / listbox.cpp ----
QWidget* createControlWidget(HWND hwnd, QWidget* parent);
LRESULT controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listboxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* createListBoxWidget(HWND hwnd, QWidget* parent);
void destroyListBox(HWND hwnd);
// A click on entry index by the user; true when the selection changed.
bool listboxUserClick(HWND hwnd, int index, bool doubleClick);
int listboxIndexAt(HWND hwnd, int y);
// Called for a click on a button, after Qt has changed a check box's state.
void buttonClicked(HWND hwnd);

// ---- window_paint.cpp ----
void paintWindow(HWND hwnd, QPainter* painter, const QRect& area);

// ---- dialog.cpp ----
LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- menu.cpp ----
void attachMenu(HWND hwnd, HMENU menu);
void destroyWindowMenus(HWND hwnd);
// True when id is a greyed item of hwnd's menu: an accelerator for it gives no command.
bool menuCommandGrayed(HWND hwnd, UINT id);

// ---- resource.cpp ----
QIcon iconOf(HICON icon);
Qt::CursorShape cursorShapeOf(HCURSOR cursor);
// The menu table of that name among the added resource modules, null when there is none.
const MENUDEF* findMenuTable(LPCSTR name);

// Text conversions: the application's texts are UTF-8.
QString fromApp(const char* text);
std::string toApp(const QString& text);
