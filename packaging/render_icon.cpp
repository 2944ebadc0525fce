// Draws an SVG icon at the given square sizes:
// kx-render-icon SVG OUTDIR NAME SIZE... writes OUTDIR/<S>x<S>/NAME.png.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    // Qt needs the application object before fonts can be used, which SVG text may require.
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: kx-render-icon SVG OUTDIR NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "kx-render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // toInt gives 0 for text that is not a number, so "abc", "0" and "-5" all fail the check
        // below, while 1024 is the largest size accepted. Sizes before a bad one have already been
        // written.
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "kx-render-icon: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the SVG draws
        // nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        // Finishes painting before the image is saved.
        painter.end();
        // The second arg fills both %2 marks: "icons" and 48 give icons/48x48.
        const QString folder = QStringLiteral("%1/%2x%2").arg(out).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + "/" + name + ".png", "PNG")) {
            std::fprintf(stderr, "kx-render-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
