// CResourceManager: texts by id for the current language, plus the resource
// table that names layout and image files by id.
//
// Language file:  <Language><Text id="message_text_17" value="..."/>...</Language>
// Resource table: <Res><Xml id="XML_MAIN" path="main.xml"/>
//                      <Image id="logo" path="common/logo.svg"/>
//                      <Text id="app_name" value="Kestrelix"/></Res>
// Texts of the resource table answer when the language file has no entry.
#pragma once

#include <QHash>
#include <QString>

namespace kx::ui {

class CResourceContext;

// Asked first for every text id; an empty answer means "no text of mine".
class ITextQuery {
public:
    virtual QString QueryControlText(const QString& id, const QString& type) = 0;

protected:
    ~ITextQuery() = default;
};

class CResourceManager {
public:
    explicit CResourceManager(CResourceContext* context) : m_context(context) {}

    // The resource table (file relative to the skin folder, or absolute).
    // False when the file is missing, damaged or past the reader's limits;
    // GetLastError() then names the file, the line and the reason.
    bool LoadResource(const QString& file);
    // Forgets the resource table, the language table and the text query.
    void Release();
    // The file a layout or image id stands for; the id itself when unknown.
    QString GetXmlPath(const QString& id) const { return m_xml.value(id, id); }
    QString GetImagePath(const QString& id) const { return m_images.value(id, id); }

    // Replaces the language table with the file's texts. False when the file
    // is missing or not a language file; the previous table then stays.
    bool LoadLanguage(const QString& file);
    // Why the last LoadResource or LoadLanguage failed; empty after a success.
    QString GetLastError() const { return m_error; }
    void SetLanguage(const QString& name) { m_language = name; }
    QString GetLanguage() const { return m_language; }

    // The text for an id: the text query's answer, else the language table's,
    // else the resource table's, else the id itself.
    QString GetText(const QString& id, const QString& type = QString()) const;
    bool HasText(const QString& id) const;
    void SetTextQueryInterface(ITextQuery* query) { m_query = query; }
    ITextQuery* GetTextQueryInterface() const { return m_query; }

    // Every live control of every window re-reads its texts.
    void ReloadText();

private:
    CResourceContext* m_context;
    QString m_language;
    QHash<QString, QString> m_texts;
    QHash<QString, QString> m_baseTexts;
    QHash<QString, QString> m_xml;
    QHash<QString, QString> m_images;
    ITextQuery* m_query = nullptr;
    QString m_error;
};

} // namespace kx::ui
