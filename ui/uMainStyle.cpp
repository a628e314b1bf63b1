/*
 * Holds the style sheets for the main window's menu bar, toolbar and status bar in four looks, and
 * returns one of them for a numeric style code. Every rule is scoped by the object names dxmenu,
 * dxToolBar and dxState, or is a QMenu or QMainWindow rule, so no other widget is restyled.
 * BarStyleSheet builds a fresh QString from the chosen sheet on each call. Applying the sheet to
 * the window is left to the caller.
 */
#include "uMainStyle.h"

#include "uPubShareInfo.h"

namespace {

// Each look is written for the three bars only (and the drop-down menus), so the data views
// keep the desktop's own look. The toolbar's paddings and gaps are tight enough for every button,
// Exit included, to show at the restored 1100 pixels in English, the widest captions.
const char *const kStandard = R"(
QMainWindow { background: #d4d0c8; }
QMenuBar#dxmenu { background: #d4d0c8; border-bottom: 1px solid #808080; }
QMenuBar#dxmenu::item { padding: 3px 8px; background: transparent; }
QMenuBar#dxmenu::item:selected { background: #0a246a; color: #ffffff; }
QMenu { background: #d4d0c8; border: 2px outset #d4d0c8; }
QMenu::item { padding: 3px 24px 3px 22px; }
QMenu::item:selected { background: #0a246a; color: #ffffff; }
QMenu::item:disabled { color: #808080; }
QMenu::separator { height: 2px; margin: 3px 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #808080, stop:0.5 #808080, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar { background: #d4d0c8; border: 2px outset #d4d0c8; margin: 1px; padding: 1px; spacing: 1px; }
QToolBar#dxToolBar::separator { width: 2px; margin: 4px 3px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
    stop:0 #808080, stop:0.5 #808080, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 2px; color: #000000; }
QToolBar#dxToolBar QToolButton:hover { border-color: #ffffff #808080 #808080 #ffffff; }
QToolBar#dxToolBar QToolButton:pressed { border-color: #808080 #ffffff #ffffff #808080; padding: 3px 1px 1px 3px; }
QToolBar#dxToolBar QToolButton:disabled { color: #808080; }
QStatusBar#dxState { background: #d4d0c8; border-top: 1px solid #ffffff; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: 1px solid; border-color: #808080 #ffffff #ffffff #808080;
    padding: 1px 4px; margin: 2px 1px; }
)";

// Unlike the other three looks, the flat look has no QMainWindow rule, so the window background
// keeps its default.
const char *const kFlat = R"(
QMenuBar#dxmenu { background: #ffffff; border-bottom: 1px solid #c8c8c8; }
QMenuBar#dxmenu::item { padding: 4px 10px; background: transparent; }
QMenuBar#dxmenu::item:selected { background: #e6e6e6; }
QMenu { background: #ffffff; border: 1px solid #a0a0a0; }
QMenu::item { padding: 4px 26px 4px 22px; }
QMenu::item:selected { background: #e6e6e6; color: #000000; }
QMenu::item:disabled { color: #a0a0a0; }
QMenu::separator { height: 1px; margin: 3px 6px; background: #d0d0d0; }
QToolBar#dxToolBar { background: #ffffff; border: none; border-bottom: 1px solid #c8c8c8; padding: 3px; spacing: 1px; }
QToolBar#dxToolBar::separator { width: 1px; margin: 6px 4px; background: #d0d0d0; }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 2px; color: #202020; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #8c8c8c; background: #f2f2f2; }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #6c6c6c; background: #dadada; }
QToolBar#dxToolBar QToolButton:disabled { color: #a8a8a8; }
QStatusBar#dxState { background: #ffffff; border-top: 1px solid #c8c8c8; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: none; border-right: 1px solid #d0d0d0; padding: 1px 6px; margin: 2px 0px; }
)";

// Rounded corners on the toolbar, its buttons and the status panels set this look apart. The
// margin of 3px 4px insets the toolbar inside its area.
const char *const kXp = R"(
QMainWindow { background: #ece9d8; }
QMenuBar#dxmenu { background: #ece9d8; border-bottom: 1px solid #d8d2bd; }
QMenuBar#dxmenu::item { padding: 3px 9px; background: transparent; border: 1px solid transparent; }
QMenuBar#dxmenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; }
QMenu { background: #fcfcf9; border: 1px solid #8a867a; }
QMenu::item { padding: 4px 26px 4px 24px; border: 1px solid transparent; }
QMenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; color: #000000; }
QMenu::item:disabled { color: #aca899; }
QMenu::separator { height: 1px; margin: 3px 6px 3px 24px; background: #c5c2b2; }
QToolBar#dxToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fefefc, stop:0.5 #f1efe5,
    stop:1 #d6d0b8); border: 1px solid #a9a48e; border-radius: 6px; margin: 3px 4px; padding: 2px 4px; spacing: 1px; }
QToolBar#dxToolBar::separator { width: 1px; margin: 6px 3px; background: #b9b49f; }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 2px; color: #000000; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #316ac5; background: #c1d2ee; }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #316ac5; background: #98b5e2; }
QToolBar#dxToolBar QToolButton:disabled { color: #aca899; }
QStatusBar#dxState { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f1e7, stop:1 #d6d0b8);
    border-top: 1px solid #b9b49f; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { background: #fbfaf5; border: 1px solid #aca899; border-radius: 3px;
    padding: 1px 5px; margin: 2px 1px; }
)";

// The menu bar's gradient runs across the bar (x2:1, y2:0), while the toolbar and status bar shade
// from top to bottom. Text colours are set on the menu items, toolbar buttons and status panels,
// since they sit on tinted backgrounds.
const char *const kOffice = R"(
QMainWindow { background: #c3daf9; }
QMenuBar#dxmenu { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #9ebfec, stop:1 #d7e6fb);
    border-bottom: 1px solid #6f9ddb; }
QMenuBar#dxmenu::item { padding: 3px 9px; background: transparent; border: 1px solid transparent; color: #00156e; }
QMenuBar#dxmenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff5cc,
    stop:1 #ffdb75); border: 1px solid #000080; }
QMenu { background: #f6f6f6; border: 1px solid #002d96; }
QMenu::item { padding: 4px 26px 4px 24px; border: 1px solid transparent; }
QMenu::item:selected { background: #ffeec2; border: 1px solid #000080; color: #000000; }
QMenu::item:disabled { color: #8d8d8d; }
QMenu::separator { height: 1px; margin: 3px 6px 3px 24px; background: #6a8ccb; }
QToolBar#dxToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3effe, stop:0.45 #bcd5f8,
    stop:1 #7ba4e0); border: none; border-bottom: 1px solid #3b619c; border-radius: 4px; margin: 3px 4px;
    padding: 3px 4px; spacing: 1px; }
QToolBar#dxToolBar::separator { width: 2px; margin: 5px 3px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
    stop:0 #4f73b4, stop:0.5 #4f73b4, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 2px; color: #00156e; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #000080; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #fffad9, stop:1 #ffd68c); }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #000080; background: qlineargradient(x1:0, y1:0, x2:0,
    y2:1, stop:0 #fe9155, stop:1 #ffd38e); }
QToolBar#dxToolBar QToolButton:disabled { color: #5c77a8; }
QStatusBar#dxState { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #a9c6ef, stop:1 #6e99d8);
    border-top: 1px solid #3b619c; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: none; border-right: 1px solid #3b619c; padding: 1px 6px; margin: 2px 0px;
    color: #0b2a66; }
)";

} // namespace

// Codes 0 to 3 pick standard, flat, XP and Office. Any other code, negative ones included, returns
// an empty string, so no bar rules come with it. The sheets hold only ASCII text, so reading them
// as Latin-1 gives the same characters.
QString BarStyleSheet(int code)
{
    switch (code) {
    case 0:
        return QString::fromLatin1(kStandard);
    case 1:
        return QString::fromLatin1(kFlat);
    case 2:
        return QString::fromLatin1(kXp);
    case 3:
        return QString::fromLatin1(kOffice);
    default:
        return {};
    }
}
