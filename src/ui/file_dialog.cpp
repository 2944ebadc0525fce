#include "ui/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPalette>
#include <QRegularExpression>
#include <QStyleFactory>

namespace kx::ui {

QString PickFile(QWidget* owner, FileDialogMode mode, const QString& filter,
                 QPointer<QFileDialog>* open) {
    // On the heap and watched: the owner may be destroyed while the dialog
    // runs, and it takes its children with it.
    QPointer<QFileDialog> dialog = new QFileDialog(owner);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(filter);
    if (mode == FileDialogMode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // A typed name without an extension gets the filter's, so that the
        // open dialog, which filters on it, shows the file again.
        const QRegularExpressionMatch pattern =
            QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(filter);
        if (pattern.hasMatch())
            dialog->setDefaultSuffix(pattern.captured(1));
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    if (open)
        *open = dialog;
    const int result = dialog->exec();
    if (open)
        *open = nullptr;
    if (!dialog)
        return {};
    const QStringList files = dialog->selectedFiles();
    delete dialog.data();
    return result == QDialog::Accepted && !files.isEmpty() ? files.front() : QString();
}

void ApplyProgramPalette() {
    // The style goes first, since setting one can replace the palette. If Fusion cannot be made,
    // the current style stays.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // The skin's colours: window and title bar greys, light text, accent blue.
    const QColor window(0x1B, 0x1E, 0x26), base(0x12, 0x14, 0x1A), text(0xE6, 0xE9, 0xEF);
    const QColor accent(0x2F, 0x8C, 0xFF), muted(0x6F, 0x77, 0x88);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x26, 0x2A, 0x35));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    // setColor without a group also writes the disabled colours, so this loop must follow the
    // calls above, or muted would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, muted);
    QApplication::setPalette(p);
}

} // namespace kx::ui
