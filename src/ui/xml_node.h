// A parsed layout file: elements with their attributes in document order.
#pragma once

#include "ui/ui_attr.h"

#include <QString>
#include <vector>

namespace kx::ui {

struct XmlNode {
    QString name;
    attr::AttributeList attributes;
    std::vector<XmlNode> children;

    QString Attribute(const QString& key, const QString& fallback = QString()) const;
};

// False (with a reason in *error) when the text is not well-formed XML.
bool ParseXml(const QByteArray& text, XmlNode* root, QString* error);
// Reads and parses a file.
bool ParseXmlFile(const QString& path, XmlNode* root, QString* error);

} // namespace kx::ui
