/*
 * Turns layout text into a tree of XmlNode, with bounds on depth and element count. ParseXmlFile
 * reads the bytes and hands them to ParseXml, which lets Read walk the tokens. Inside, a reason
 * string carries the outcome, empty meaning success; the outer functions put the line number and
 * then the path before it.
 */
#include "ui/xml_node.h"

#include "platform/file_io.h"

#include <QFile>
#include <QXmlStreamReader>

#include <cstring>

namespace kx::ui {

QString XmlNode::Attribute(const QString& key, const QString& fallback) const {
    // The first match wins, and an attribute that is present but empty gives its empty value, not
    // the fallback.
    for (const auto& [name, value] : attributes) {
        if (name == key)
            return value;
    }
    return fallback;
}

namespace {

// The limit an element opened at this depth and count would pass, or empty.
QString LimitPassed(std::size_t depth, int elements) {
    // Both limits are inclusive: depth 256 passes and 257 is refused.
    if (depth > static_cast<std::size_t>(kMaxXmlDepth))
        return QStringLiteral("elements nested deeper than %1").arg(kMaxXmlDepth);
    if (elements > kMaxXmlElements)
        return QStringLiteral("more than %1 elements").arg(kMaxXmlElements);
    return {};
}

void Fill(const QXmlStreamReader& xml, XmlNode* node) {
    // The names and values are copied because the reader's views last only until its next
    // readNext.
    node->name = xml.name().toString();
    node->line = static_cast<int>(xml.lineNumber());
    for (const QXmlStreamAttribute& a : xml.attributes())
        node->attributes.append({a.name().toString(), a.value().toString()});
}

// Reads the whole document without recursion; the open elements are a path
// from the root, so appending to the innermost one never moves the others.
QString Read(QXmlStreamReader& xml, XmlNode* root) {
    std::vector<XmlNode*> open;
    int elements = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && !open.empty()) {
            open.pop_back();
        } else if (token == QXmlStreamReader::StartElement) {
            // Checked before the node is made, so an oversized document stops growing the tree at
            // the limit.
            const QString limit = LimitPassed(open.size() + 1, ++elements);
            if (!limit.isEmpty())
                return limit;
            // No open element but a count above 1 means the root has closed; going on would fill
            // the root a second time.
            if (open.empty() && elements > 1)
                return QStringLiteral("more than one root element");
            // In <a><b/><c/></a>, adding c may move b in memory, but b has already left the path,
            // so no pointer in open goes stale.
            XmlNode* node = open.empty() ? root : &open.back()->children.emplace_back();
            Fill(xml, node);
            open.push_back(node);
        }
    }
    if (xml.hasError())
        return xml.errorString();
    return elements == 0 ? QStringLiteral("no root element") : QString();
}

} // namespace

bool ParseXml(const QByteArray& text, XmlNode* root, QString* error) {
    QXmlStreamReader xml(text);
    // Parsed into a local first, so a failure leaves the caller's *root as it was.
    XmlNode parsed;
    const QString reason = Read(xml, &parsed);
    if (!reason.isEmpty()) {
        *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(reason);
        return false;
    }
    *root = std::move(parsed);
    return true;
}

namespace {

QString ReadFailure(const fileio::FileBytes& file) {
    if (file.status == fileio::ReadStatus::Missing)
        return QStringLiteral("cannot open: no such file");
    if (file.error != 0)
        return QStringLiteral("cannot open: ") + QString::fromLocal8Bit(std::strerror(file.error));
    return QStringLiteral("cannot open: not a regular file of at most %1 bytes")
        .arg(fileio::kMaxLayoutFileSize);
}

} // namespace

bool ParseXmlFile(const QString& path, XmlNode* root, QString* error) {
    // The program's one reader: never blocks on a FIFO, never reads a device
    // or a file past the size limit.
    const fileio::FileBytes file = fileio::ReadFileBytes(
        std::filesystem::path(QFile::encodeName(path).toStdString()), fileio::kMaxLayoutFileSize);
    // An empty file passes on to the parser, which refuses it for having no root, so its error is
    // not "cannot open".
    if (file.status != fileio::ReadStatus::Ok && file.status != fileio::ReadStatus::Empty) {
        *error = path + QStringLiteral(": ") + ReadFailure(file);
        return false;
    }
    // fromRawData does not copy: file has to outlive text, while the finished nodes hold strings
    // of their own.
    const QByteArray text =
        QByteArray::fromRawData(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
    if (!ParseXml(text, root, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

} // namespace kx::ui
