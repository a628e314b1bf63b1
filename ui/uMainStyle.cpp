#include "uMainStyle.h"

#include "uPubShareInfo.h"

namespace {

// Each look is written for the three bars only (and the drop-down menus), so the data views
// keep the desktop's own look.
const char *const kStandard = R"(
QMenuBar#dxmenu { background: #d4d0c8; border-bottom: 1px solid #808080; }
QMenuBar#dxmenu::item { padding: 3px 8px; background: transparent; }
QMenuBar#dxmenu::item:selected { background: #0a246a; color: #ffffff; }
QMenu { background: #d4d0c8; border: 2px outset #d4d0c8; }
QMenu::item { padding: 3px 24px 3px 22px; }
QMenu::item:selected { background: #0a246a; color: #ffffff; }
QMenu::item:disabled { color: #808080; }
QMenu::separator { height: 2px; margin: 3px 4px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #808080, stop:0.5 #808080, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar { background: #d4d0c8; border: none; border-top: 1px solid #ffffff;
    border-bottom: 1px solid #808080; padding: 2px; spacing: 2px; }
QToolBar#dxToolBar::separator { width: 2px; margin: 4px 5px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
    stop:0 #808080, stop:0.5 #808080, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 4px; color: #000000; }
QToolBar#dxToolBar QToolButton:hover { border-color: #ffffff #808080 #808080 #ffffff; }
QToolBar#dxToolBar QToolButton:pressed { border-color: #808080 #ffffff #ffffff #808080; padding: 3px 3px 1px 5px; }
QToolBar#dxToolBar QToolButton:disabled { color: #808080; }
QStatusBar#dxState { background: #d4d0c8; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: 1px solid; border-color: #808080 #ffffff #ffffff #808080;
    padding: 1px 4px; margin: 2px 1px; }
)";

const char *const kFlat = R"(
QMenuBar#dxmenu { background: #ffffff; border-bottom: 1px solid #c8c8c8; }
QMenuBar#dxmenu::item { padding: 4px 10px; background: transparent; }
QMenuBar#dxmenu::item:selected { background: #e6e6e6; }
QMenu { background: #ffffff; border: 1px solid #a0a0a0; }
QMenu::item { padding: 4px 26px 4px 22px; }
QMenu::item:selected { background: #e6e6e6; color: #000000; }
QMenu::item:disabled { color: #a0a0a0; }
QMenu::separator { height: 1px; margin: 3px 6px; background: #d0d0d0; }
QToolBar#dxToolBar { background: #ffffff; border: none; border-bottom: 1px solid #c8c8c8; padding: 3px; spacing: 3px; }
QToolBar#dxToolBar::separator { width: 1px; margin: 6px 6px; background: #d0d0d0; }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 4px; color: #202020; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #8c8c8c; background: #f2f2f2; }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #6c6c6c; background: #dadada; }
QToolBar#dxToolBar QToolButton:disabled { color: #a8a8a8; }
QStatusBar#dxState { background: #ffffff; border-top: 1px solid #c8c8c8; }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: none; border-right: 1px solid #d0d0d0; padding: 1px 6px; margin: 2px 0px; }
)";

const char *const kXp = R"(
QMenuBar#dxmenu { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f9f8f3, stop:1 #ece9d8);
    border-bottom: 1px solid #c5c2b2; }
QMenuBar#dxmenu::item { padding: 3px 9px; background: transparent; border: 1px solid transparent; }
QMenuBar#dxmenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; }
QMenu { background: #ffffff; border: 1px solid #8a867a; }
QMenu::item { padding: 4px 26px 4px 24px; border: 1px solid transparent; }
QMenu::item:selected { background: #c1d2ee; border: 1px solid #316ac5; color: #000000; }
QMenu::item:disabled { color: #aca899; }
QMenu::separator { height: 1px; margin: 3px 6px 3px 24px; background: #c5c2b2; }
QToolBar#dxToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfb, stop:0.45 #f3f2ea,
    stop:1 #d8d4c2); border: 1px solid #c5c2b2; border-radius: 5px; margin: 2px 3px; padding: 2px 4px; spacing: 2px; }
QToolBar#dxToolBar::separator { width: 1px; margin: 5px 5px; background: #c5c2b2; }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px 4px; color: #000000; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #316ac5; background: #c1d2ee; }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #316ac5; background: #98b5e2; }
QToolBar#dxToolBar QToolButton:disabled { color: #aca899; }
QStatusBar#dxState { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f1efe2, stop:1 #d9d5c3); }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { background: #f7f6f0; border: 1px solid #aca899; border-radius: 3px;
    padding: 1px 5px; margin: 2px 1px; }
)";

const char *const kOffice = R"(
QMenuBar#dxmenu { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3effe, stop:1 #c4dafa);
    border-bottom: 1px solid #6f9ddb; }
QMenuBar#dxmenu::item { padding: 3px 9px; background: transparent; border: 1px solid transparent; color: #00156e; }
QMenuBar#dxmenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fff5cc,
    stop:1 #ffdb75); border: 1px solid #000080; }
QMenu { background: #f6f6f6; border: 1px solid #002d96; }
QMenu::item { padding: 4px 26px 4px 24px; border: 1px solid transparent; }
QMenu::item:selected { background: #ffeec2; border: 1px solid #000080; color: #000000; }
QMenu::item:disabled { color: #8d8d8d; }
QMenu::separator { height: 1px; margin: 3px 6px 3px 24px; background: #6a8ccb; }
QToolBar#dxToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e3effe, stop:0.5 #c4dafa,
    stop:1 #8bb3ec); border: none; border-bottom: 1px solid #3b619c; border-radius: 4px; margin: 2px 3px;
    padding: 3px 4px; spacing: 2px; }
QToolBar#dxToolBar::separator { width: 2px; margin: 5px 5px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,
    stop:0 #6a8ccb, stop:0.5 #6a8ccb, stop:0.51 #ffffff, stop:1 #ffffff); }
QToolBar#dxToolBar QToolButton { border: 1px solid transparent; padding: 2px 4px; color: #00156e; }
QToolBar#dxToolBar QToolButton:hover { border: 1px solid #000080; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
    stop:0 #fffad9, stop:1 #ffd68c); }
QToolBar#dxToolBar QToolButton:pressed { border: 1px solid #000080; background: qlineargradient(x1:0, y1:0, x2:0,
    y2:1, stop:0 #fe9155, stop:1 #ffd38e); }
QToolBar#dxToolBar QToolButton:disabled { color: #6f86b0; }
QStatusBar#dxState { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c4dafa, stop:1 #8bb3ec); }
QStatusBar#dxState::item { border: none; }
QStatusBar#dxState *[panel="true"] { border: none; border-right: 1px solid #6a8ccb; padding: 1px 6px; margin: 2px 0px;
    color: #00156e; }
)";

} // namespace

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

QString LangText(const char *english, const char *simplified, const char *traditional)
{
    switch (PubShareInfo ? PubShareInfo->LangCode : 0) {
    case LangEnglish:
        return QString::fromUtf8(english);
    case LangSimplifiedChinese:
        return QString::fromUtf8(simplified);
    case LangTraditionalChinese:
        return QString::fromUtf8(traditional);
    default:
        return {};
    }
}

QString LangTextOrEnglish(const char *english, const char *simplified, const char *traditional)
{
    const QString text = LangText(english, simplified, traditional);
    return text.isNull() ? QString::fromUtf8(english) : text;
}
