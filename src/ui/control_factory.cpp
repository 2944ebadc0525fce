/*
 * Keeps a table from lower-cased class names to creator functions and builds controls from it on
 * request.
 */
#include "ui/control_factory.h"

namespace kx::ui {

bool CControlFactory::RegistControl(const QString& className, Creator creator) {
    if (className.isEmpty() || !creator)
        return false;
    m_creators.insert(className.toLower(), std::move(creator));
    return true;
}

bool CControlFactory::IsRegistered(const QString& className) const {
    return m_creators.contains(className.toLower());
}

CControlUI* CControlFactory::CreateControl(const QString& className) const {
    const QString key = className.toLower();
    auto it = m_creators.constFind(key);
    // With only "CFooUI" registered, "Foo" misses as "foo" and is then found as "cfooui".
    if (it == m_creators.constEnd())
        it = m_creators.constFind(QStringLiteral("c") + key + QStringLiteral("ui"));
    return it == m_creators.constEnd() ? nullptr : (*it)();
}

} // namespace kx::ui
