// Menus: menu objects built from the menu tables, shown as a QMenuBar of the window; the
// system menu's Close item.
#include "platform/resource.h"
#include "platform/window_qt.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

// Builds trees of menu items from flat tables and mirrors the attached one into Qt actions under a
// menu bar. LoadMenu makes a tree, SetMenu or attachMenu gives it to a window, and fillQtMenu
// records in each item the QAction that shows it. EnableMenuItem and CheckMenuItem change the
// stored flags first and then the action if there is one, so a menu may be altered before it is
// shown. The actions die with the bar, so the items' pointers to them must be cleared or refilled
// whenever a bar goes.
struct MenuObject {
    struct Item {
        UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
        UINT id = 0;
        std::string text;
        MenuObject* popup = nullptr;
        QAction* action = nullptr;
    };
    std::vector<Item> items;
    bool system = false;
    HWND window = nullptr; // the window showing it
    // An item's popup belongs to the menu holding the item, so deleting a root frees its whole
    // tree.
    ~MenuObject() {
        for (Item& i : items)
            delete i.popup;
    }
};

namespace {

// Root menus only: popups are not listed, so isLiveMenu rejects them as handles. A handle is
// looked up here by its pointer value before it is dereferenced.
std::vector<MenuObject*> liveMenus;

bool isLiveMenu(HMENU m) {
    return m && std::find(liveMenus.begin(), liveMenus.end(), m) != liveMenus.end();
}

// Reads items from table[at] up to the one marked MF_END.
MenuObject* buildMenu(const MENUITEMDEF* table, int count, int& at) {
    auto* m = new MenuObject;
    while (at < count) {
        const MENUITEMDEF& d = table[at++];
        MenuObject::Item item;
        // MF_END is dropped here, as it only shapes the reading of the table.
        item.flags = d.flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
        item.id = d.id;
        item.text = d.text ? d.text : "";
        // The index is shared with the nested call, so this level resumes after the popup's last
        // entry. With File (popup), Open, Exit (end), Help (end), the nested call takes entries 1
        // and 2 and this one goes on at 3. MF_END on the popup entry itself is tested afterwards
        // and ends this level, not the popup's.
        if (d.flags & MF_POPUP) item.popup = buildMenu(table, count, at);
        m->items.push_back(std::move(item));
        if (d.flags & MF_END) break;
    }
    return m;
}

MenuObject::Item* findItem(MenuObject* m, UINT item, UINT flags) {
    if (!m) return nullptr;
    // A position counts within this menu alone, separators included; an id is searched depth first
    // through the popups, and a popup entry itself never matches by id.
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuObject::Item& i : m->items) {
        if (!i.popup && !(i.flags & MF_SEPARATOR) && i.id == item) return &i;
        if (i.popup)
            if (MenuObject::Item* r = findItem(i.popup, item, flags)) return r;
    }
    return nullptr;
}

void fillQtMenu(HWND hwnd, QWidget* into, MenuObject* m) {
    auto* bar = qobject_cast<QMenuBar*>(into);
    auto* menu = qobject_cast<QMenu*>(into);
    for (MenuObject::Item& i : m->items) {
        QString text = fromApp(i.text.c_str());
        if (i.flags & MF_SEPARATOR) {
            i.action = menu ? menu->addSeparator() : bar->addSeparator();
        } else if (i.popup) {
            QMenu* sub = bar ? bar->addMenu(text) : menu->addMenu(text);
            // The submenu's own action is kept, so that graying the item grays the entry that
            // opens it.
            i.action = sub->menuAction();
            fillQtMenu(hwnd, sub, i.popup);
        } else {
            i.action = bar ? bar->addAction(text) : menu->addAction(text);
            connectMenuAction(i.action, hwnd, i.id);
            if (i.flags & MF_CHECKED) {
                i.action->setCheckable(true);
                i.action->setChecked(true);
            }
        }
        i.action->setEnabled(!(i.flags & (MF_GRAYED | MF_DISABLED)));
    }
}

// Needed before the bar's actions are used again through a menu that outlives it: EnableMenuItem
// and CheckMenuItem skip an item whose action is null.
void forgetActions(MenuObject* m) {
    for (MenuObject::Item& i : m->items) {
        i.action = nullptr;
        if (i.popup) forgetActions(i.popup);
    }
}

} // namespace

HMENU LoadMenu(HINSTANCE, LPCSTR name) {
    const MENUDEF* def = findMenuTable(name);
    if (!def) return nullptr;
    int at = 0;
    MenuObject* m = buildMenu(def->items, def->count, at);
    liveMenus.push_back(m);
    return m;
}

void attachMenu(HWND hwnd, HMENU menu) {
    if (!isLiveMenu(menu) || !hwnd->frame) return;
    if (hwnd->menuBar) {
        delete hwnd->menuBar;
        hwnd->menuBar = nullptr;
    }
    hwnd->menu = menu;
    menu->window = hwnd;
    auto* bar = new QMenuBar(hwnd->frame);
    // Keeps the bar inside the window on platforms that would otherwise move it to a global menu
    // bar.
    bar->setNativeMenuBar(false);
    hwnd->menuBar = bar;
    if (QLayout* l = hwnd->frame->layout()) l->setMenuBar(bar);
    fillQtMenu(hwnd, bar, menu);
}

HMENU GetMenu(HWND hwnd) { return isLiveWindow(hwnd) ? hwnd->menu : nullptr; }

BOOL SetMenu(HWND hwnd, HMENU menu) {
    // A window with a parent cannot have a menu bar.
    if (!isLiveWindow(hwnd) || hwnd->parent) return FALSE;
    if (!menu) {
        delete hwnd->menuBar;
        hwnd->menuBar = nullptr;
        if (hwnd->menu) forgetActions(hwnd->menu);
        hwnd->menu = nullptr;
        return TRUE;
    }
    // The same menu set again needs no clearing, since fillQtMenu overwrites every item's action.
    if (hwnd->menu && hwnd->menu != menu) forgetActions(hwnd->menu);
    attachMenu(hwnd, menu);
    return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
    if (!isLiveMenu(menu)) return FALSE;
    // Detaching comes before the delete because SetMenu still walks this menu's items to clear
    // their actions.
    if (menu->window && isLiveWindow(menu->window) && menu->window->menu == menu)
        SetMenu(menu->window, nullptr);
    liveMenus.erase(std::find(liveMenus.begin(), liveMenus.end(), menu));
    delete menu;
    return TRUE;
}

void destroyWindowMenus(HWND hwnd) {
    // A null handle fails the live check, so a window lacking either menu needs no special case.
    for (HMENU m : {hwnd->menu, hwnd->systemMenu})
        if (isLiveMenu(m)) {
            forgetActions(m);
            liveMenus.erase(std::find(liveMenus.begin(), liveMenus.end(), m));
            delete m;
        }
    hwnd->menu = nullptr;
    hwnd->systemMenu = nullptr;
    hwnd->menuBar = nullptr; // a child of the frame, which goes with it
}

void DrawMenuBar(HWND hwnd) {
    if (isLiveWindow(hwnd) && hwnd->menuBar) hwnd->menuBar->update();
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!isLiveWindow(hwnd)) return nullptr;
    // Made on first request. The items have no text or action; they only hold the state that
    // EnableMenuItem changes. Close is at position 5.
    if (!hwnd->systemMenu) {
        auto* m = new MenuObject;
        m->system = true;
        m->window = hwnd;
        for (UINT id : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
            MenuObject::Item i;
            i.id = id;
            m->items.push_back(i);
        }
        liveMenus.push_back(m);
        hwnd->systemMenu = m;
    }
    // Reverting clears the flags in place and returns null, so a handle obtained earlier stays
    // valid.
    if (revert) {
        for (MenuObject::Item& i : hwnd->systemMenu->items)
            i.flags = 0;
        if (!hwnd->closeEnabled) {
            hwnd->closeEnabled = true;
            refreshFrameFlags(hwnd);
        }
        return nullptr;
    }
    return hwnd->systemMenu;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    if (!isLiveMenu(menu)) return -1;
    MenuObject::Item* i = findItem(menu, item, flags);
    if (!i) return -1;
    // The result is the earlier gray and disabled bits: enabling a grayed item returns MF_GRAYED,
    // and 0 means it was enabled. An unknown menu or item gives -1.
    int before = static_cast<int>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) |
               (flags & (MF_GRAYED | MF_DISABLED));
    bool enabled = !(flags & (MF_GRAYED | MF_DISABLED));
    if (i->action) i->action->setEnabled(enabled);
    // The system menu's Close: the title bar loses its close button and closing is refused.
    if (menu->system && i->id == SC_CLOSE && isLiveWindow(menu->window) &&
        menu->window->closeEnabled != enabled) {
        // Reached only when the state really changes, so repeating a call does not refresh the
        // frame again.
        menu->window->closeEnabled = enabled;
        refreshFrameFlags(menu->window);
    }
    return before;
}

int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    if (!isLiveMenu(menu)) return -1;
    MenuObject::Item* i = findItem(menu, item, flags);
    if (!i) return -1;
    int before = (i->flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    if (flags & MF_CHECKED)
        i->flags |= MF_CHECKED;
    else
        i->flags &= ~static_cast<UINT>(MF_CHECKED);
    if (i->action) {
        // An action must be checkable to show a check mark, and items that were unchecked when the
        // bar was filled are not yet.
        i->action->setCheckable(true);
        i->action->setChecked((flags & MF_CHECKED) != 0);
    }
    return before;
}

bool menuCommandGrayed(HWND hwnd, UINT id) {
    if (!isLiveWindow(hwnd) || !hwnd->menu) return false;
    // Searches the popups too; an id not found in the menu counts as not grayed.
    MenuObject::Item* i = findItem(hwnd->menu, id, MF_BYCOMMAND);
    return i && (i->flags & (MF_GRAYED | MF_DISABLED));
}
