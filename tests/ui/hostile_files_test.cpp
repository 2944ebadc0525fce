// Skin files that are not files: a FIFO, a folder or a file past the size limit
// in the place of a layout, the resource table, a language file or an image.
// Each is refused at once with its reason, by the one reader every skin file
// goes through; nothing blocks the UI thread.
#include "platform/file_io.h"
#include "ui/image_cache.h"
#include "ui/xml_node.h"
#include "ui_test_support.h"

#include "support/hostile_files.h"

#include <QIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace kx::ui::test {
namespace {

namespace fs = std::filesystem;

struct HostileSkin {
    HostileSkin() { ctx.SetResourcePath(dir.path()); }
    fs::path Path(const QString& name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
    CResourceContext ctx;
};

// The forms a skin file can take that are not a file to read.
struct Form {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason; // what the error says besides the file's name
};

std::vector<Form> Forms(const std::string& head,
                        std::uintmax_t limit = fileio::kMaxLayoutFileSize) {
    return {
        {"a FIFO", [](const fs::path& p) { ASSERT_TRUE(kx::test::MakeFifo(p)); }, "regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "regular file"},
        {"past the size limit",
         [head, limit](const fs::path& p) { kx::test::MakeSparseFile(p, limit + 1, head); },
         "regular file"},
    };
}

void Remove(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

TEST(HostileSkinFiles, TheReaderRefusesAtOnceWithItsReason) {
    HostileSkin skin;
    const fs::path path = skin.Path(QStringLiteral("main.xml"));
    for (const Form& form : Forms("<Window/>")) {
        SCOPED_TRACE(form.what);
        Remove(path);
        form.make(path);
        bool ok = true;
        QString error;
        EXPECT_TRUE(kx::test::ReturnsPromptly(
            [&] {
                XmlNode root;
                ok = ParseXmlFile(QString::fromStdString(path.string()), &root, &error);
            },
            {path}))
            << "the reader blocked";
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QStringLiteral("main.xml"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromLatin1(form.reason))) << error.toStdString();
    }
    Remove(path);
    XmlNode root;
    QString error;
    EXPECT_FALSE(ParseXmlFile(QString::fromStdString(path.string()), &root, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no such file"))) << error.toStdString();
}

// The resource table, a language file and a window layout on the UI thread:
// each gives up at once and the window goes on (a watchdog releases a FIFO
// still read after the deadline, so a failure ends the test).
TEST(HostileSkinFiles, ResourceTableLanguageAndLayoutNeverBlockTheUiThread) {
    HostileSkin skin;
    const struct {
        const char* name;
        const char* head;
        std::function<bool(HostileSkin&, QString*)> load;
    } readers[] = {
        {"res.xml", "<Res/>",
         [](HostileSkin& s, QString* error) {
             const bool ok = s.ctx.Resources().LoadResource(QStringLiteral("res.xml"));
             *error = s.ctx.Resources().GetLastError();
             return ok;
         }},
        {"lan_en.xml", "<Language/>",
         [](HostileSkin& s, QString* error) {
             const bool ok = s.ctx.Resources().LoadLanguage(QStringLiteral("lan_en.xml"));
             *error = s.ctx.Resources().GetLastError();
             return ok;
         }},
        {"music.xml", "<Window/>",
         [](HostileSkin& s, QString* error) {
             QWidget host;
             CPaintManagerUI pm(&s.ctx);
             pm.Init(&host);
             CDialogBuilder builder;
             CControlUI* root = builder.Create(QStringLiteral("music.xml"), nullptr, &pm);
             *error = builder.GetLastError();
             if (root)
                 pm.AttachDialog(root);
             return root != nullptr;
         }},
    };
    for (const auto& reader : readers) {
        const fs::path path = skin.Path(QString::fromLatin1(reader.name));
        for (const Form& form : Forms(reader.head)) {
            SCOPED_TRACE(std::string(reader.name) + ", " + form.what);
            Remove(path);
            form.make(path);
            QString error;
            kx::test::FifoWatchdog watchdog({path});
            const bool ok = reader.load(skin, &error);
            EXPECT_TRUE(watchdog.Finish()) << "the UI thread blocked on " << reader.name;
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(QString::fromLatin1(reader.name))) << error.toStdString();
        }
        Remove(path);
    }
}

TEST(HostileSkinFiles, ImagesAndIconsThatAreNoFilesAreNotDrawn) {
    HostileSkin skin;
    for (const char* name : {"logo.png", "logo.svg"}) {
        const fs::path path = skin.Path(QString::fromLatin1(name));
        for (const Form& form : Forms("\x89PNG", fileio::kMaxDataFileSize)) {
            SCOPED_TRACE(std::string(name) + ", " + form.what);
            Remove(path);
            form.make(path);
            CImageCache cache;
            const QString file = QString::fromStdString(path.string());
            kx::test::FifoWatchdog watchdog({path});
            EXPECT_EQ(cache.Get(file), nullptr);
            EXPECT_TRUE(IconFromFile(file).isNull());
            EXPECT_TRUE(watchdog.Finish()) << "the UI thread blocked on " << name;
        }
        Remove(path);
    }
    // A real image still is one.
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(skin.dir.filePath(QStringLiteral("red.png"))));
    CImageCache cache;
    const CImageCache::Entry* entry = cache.Get(skin.dir.filePath(QStringLiteral("red.png")));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, QSize(4, 4));
    EXPECT_FALSE(IconFromFile(skin.dir.filePath(QStringLiteral("red.png"))).isNull());
}

} // namespace
} // namespace kx::ui::test
