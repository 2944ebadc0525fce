#include "ui/xml_node.h"

#include <QFile>
#include <QXmlStreamReader>

namespace kx::ui {

QString XmlNode::Attribute(const QString& key, const QString& fallback) const {
    for (const auto& [name, value] : attributes) {
        if (name == key)
            return value;
    }
    return fallback;
}

namespace {

void ReadElement(QXmlStreamReader& xml, XmlNode* node) {
    node->name = xml.name().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        node->attributes.append({a.name().toString(), a.value().toString()});
    while (xml.readNextStartElement()) {
        node->children.emplace_back();
        ReadElement(xml, &node->children.back());
    }
}

} // namespace

bool ParseXml(const QByteArray& text, XmlNode* root, QString* error) {
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement()) {
        *error = xml.hasError() ? xml.errorString() : QStringLiteral("no root element");
        return false;
    }
    *root = XmlNode();
    ReadElement(xml, root);
    if (xml.hasError()) {
        *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

bool ParseXmlFile(const QString& path, XmlNode* root, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return false;
    }
    return ParseXml(file.readAll(), root, error);
}

} // namespace kx::ui
