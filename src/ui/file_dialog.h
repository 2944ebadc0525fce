// The standard open and save dialogs, run modal over a window of ours and
// drawn with the program's palette (the library's own dialog, not the
// desktop's, so a dark skin stays dark).
#pragma once

#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

namespace kx::ui {

enum class FileDialogMode { Open, Save };

// filter: one label with its patterns, for example "Profile Files(*.json)".
// Answers the chosen file, or "" when cancelled, when the dialog was closed
// from elsewhere, or when the owner went away while it was open. `open`, when
// given, points at the dialog while it runs, so its owner can cancel it.
QString PickFile(QWidget* owner, FileDialogMode mode, const QString& filter,
                 QPointer<QFileDialog>* open = nullptr);

// The dark palette and style the program's standard dialogs and default
// widgets use (call once, after the application object exists).
void ApplyProgramPalette();

} // namespace kx::ui
