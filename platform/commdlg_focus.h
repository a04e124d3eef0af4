// Inside the platform only: stand-in windows for the controls of a Qt common dialog, so that
// GetFocus names the control that has Qt's focus and F1 asks for its topic.
#pragma once

#include "platform/window_qt.h"

#include <functional>
#include <map>

class QDialogButtonBox;

class CommonDialogFocus {
  public:
    // idOf gives the control id that stands for a focused widget of dialog.
    CommonDialogFocus(QWidget* dialog, HWND owner, std::function<int(QWidget*)> idOf);
    ~CommonDialogFocus();
    CommonDialogFocus(const CommonDialogFocus&) = delete;
    CommonDialogFocus& operator=(const CommonDialogFocus&) = delete;
    // The window that stands for the dialog itself.
    HWND dialogHandle() const { return handle; }

  private:
    void follow(QWidget* now);
    HWND standIn(int id);
    QWidget* dialog;
    HWND handle;
    std::function<int(QWidget*)> idOf;
    std::map<int, HWND> controls;
    QMetaObject::Connection connection;
};

// IDOK or IDCANCEL for the accept and reject buttons of a dialog's button box, else 0.
int buttonBoxId(QWidget* focused, QWidget* dialog);
