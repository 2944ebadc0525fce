// A parsed layout file: elements with their attributes in document order.
#pragma once

#include "ui/ui_attr.h"

#include <QString>
#include <vector>

namespace kx::ui {

// Bounds on one file, so a hostile or damaged skin fails fast instead of
// exhausting the stack or memory. The shipped skin nests at most 8 elements
// deep and its largest file (a language table) holds 553 elements; these
// limits are thirty and a hundred-and-eighty times that.
inline constexpr int kMaxXmlDepth = 256;
inline constexpr int kMaxXmlElements = 100000;

struct XmlNode {
    QString name;
    attr::AttributeList attributes;
    std::vector<XmlNode> children;
    int line = 0; // where the element starts in its file

    QString Attribute(const QString& key, const QString& fallback = QString()) const;
};

// False (with "line N: reason" in *error) when the text is not well-formed
// XML or nests deeper than kMaxXmlDepth or holds more than kMaxXmlElements.
bool ParseXml(const QByteArray& text, XmlNode* root, QString* error);
// Reads and parses a file; the error then starts with the file's path.
bool ParseXmlFile(const QString& path, XmlNode* root, QString* error);

} // namespace kx::ui
