#pragma once

// How the desktop knows the program's windows: the application name (the window class,
// WM_CLASS, which the desktop entry's StartupWMClass names), the desktop entry's file name
// (Wayland's app id) and the icon every window carries (_NET_WM_ICON). Called once the
// QApplication exists, before the first window.
void ApplyDesktopIdentity();

// The desktop entry's name without ".desktop", and the name of the application and its class.
inline constexpr char kDesktopEntryName[] = "com.orbek.zr907";
inline constexpr char kApplicationName[] = "ZR907ABC";
