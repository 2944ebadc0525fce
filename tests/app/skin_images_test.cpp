// Every picture the skin ships loads through the window's own image cache and
// draws without a word from Qt: a warning there is something the renderer
// left out of the picture, printed on every start.
#include "ui/image_cache.h"

#include <QDirIterator>
#include <QStringList>
#include <gtest/gtest.h>

namespace kx {
namespace {

QStringList g_messages;

void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_messages << text;
}

TEST(SkinImages, EveryPictureDrawsWithoutAWarning) {
    QDirIterator it(QStringLiteral(KX_SKIN_DIR), {"*.svg", "*.png"}, QDir::Files,
                    QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        ui::CImageCache cache; // a fresh cache decodes, and so draws, every file
        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(Collect);
        const ui::CImageCache::Entry* entry = cache.Get(file);
        qInstallMessageHandler(previous);
        ++seen;
        EXPECT_NE(entry, nullptr) << file.toStdString();
        EXPECT_TRUE(g_messages.isEmpty())
            << file.toStdString() << ": " << g_messages.join('\n').toStdString();
    }
    EXPECT_GT(seen, 100) << "the skin's pictures were not found";
}

} // namespace
} // namespace kx
