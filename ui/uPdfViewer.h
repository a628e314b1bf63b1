#pragma once

#include <QString>

// Whether the desktop has a program registered for PDF files: `xdg-mime query default
// application/pdf` (looked up on PATH as `program`) ends within timeoutMs, exits 0 and names a
// handler. Without one, xdg-open still starts (so QDesktopServices::openUrl says true) and then
// shows nothing; the caller shows its own help window instead.
bool DesktopHasPdfViewer(const QString &program = QStringLiteral("xdg-mime"), int timeoutMs = 5000);
